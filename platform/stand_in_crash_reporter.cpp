// Crash-report support for a platform that has none: nothing is submitted.
#include "platform/crash_reporter.hpp"

namespace platform {
namespace {

class NoCrashReporter final : public CrashReporter {
public:
    bool isDiagnosticSubmissionAllowed() override { return false; }
};

}  // namespace

CrashReporter& CrashReporter::standIn() {
    static NoCrashReporter instance;
    return instance;
}

}  // namespace platform
