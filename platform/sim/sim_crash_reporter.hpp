// Crash-report support of the simulated device: the profile's
// "crashReporter" member. Submission is allowed only when its
// "submissionAllowed" is true.
#pragma once

#include <functional>

#include "platform/crash_reporter.hpp"
#include "pv/value.hpp"

namespace sim {

class SimCrashReporter final : public platform::CrashReporter {
public:
    explicit SimCrashReporter(std::function<pv::Value()> member) : member_(std::move(member)) {}

    bool isDiagnosticSubmissionAllowed() override;

private:
    std::function<pv::Value()> member_;
};

}  // namespace sim
