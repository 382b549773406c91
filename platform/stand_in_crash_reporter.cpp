// Crash-report support for a platform that has none: nothing is submitted.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoCrashReporter final : public CrashReporter {
public:
    bool isDiagnosticSubmissionAllowed() override { return false; }
};

}  // namespace

CrashReporter& crashReporter() {
    static NoCrashReporter instance;
    return instance;
}

}  // namespace platform::standin
