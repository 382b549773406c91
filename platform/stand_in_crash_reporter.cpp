// Crash-report support for a platform that has none: nothing is submitted,
// no identifier is known and no log is kept.
#include "platform/crash_reporter.hpp"

namespace platform {
namespace {

class NoCrashReporter final : public CrashReporter {
public:
    bool isDiagnosticSubmissionAllowed() override { return false; }
    pv::Value copySystemIdentifier(int) override { return {}; }
    pv::Value copyHardwareModel() override { return {}; }
    pv::Value copyOSVersion() override { return {}; }
    pv::Value copyNewIncidentIdentifier() override { return {}; }
    bool writeStructuredData(std::uint32_t, const pv::Value&) override { return false; }
    bool writeLogForSubmission(std::string_view, std::string_view, const pv::Value&,
                               const SubmissionLogWriter&) override {
        return false;
    }
};

}  // namespace

CrashReporter& CrashReporter::standIn() {
    static NoCrashReporter instance;
    return instance;
}

}  // namespace platform
