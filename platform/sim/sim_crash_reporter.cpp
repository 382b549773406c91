#include "platform/sim/sim_crash_reporter.hpp"

namespace sim {

bool SimCrashReporter::isDiagnosticSubmissionAllowed() {
    const pv::Value m = member_ ? member_() : pv::Value();
    return m.get("submissionAllowed").asBool();
}

}  // namespace sim
