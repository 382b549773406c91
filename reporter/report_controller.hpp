// The extension's principal object. It reports nothing itself: it turns the
// host's component identity into a reporter class name ("Component" + type +
// identifier), creates that reporter and forwards the host's calls to it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "reporter/rh_reporter.hpp"

namespace diag {

class ReportController : public RHReporterController, public RHReporter {
public:
    const std::shared_ptr<RHReporter>& component() const noexcept { return component_; }
    void setComponent(std::shared_ptr<RHReporter> component) { component_ = std::move(component); }

    // Chooses, creates and sets up the reporter. When no registered class
    // conforming to RHReporter has the name, nothing happens and the earlier
    // component, if any, stays.
    void setupWithContext(const pv::Value& context) override;
    // The component's answer; NO without one.
    bool isPresent() override;
    // The component's entries, into the host's dictionary as it is; nothing without one.
    void populateAttributes(pv::Value& attributes) override;
    const std::optional<RHComponentIdentity>& componentIdentity() const override {
        return RHReporterController::componentIdentity();
    }

    // The reporter class name for an identity; none when it has no type.
    static std::optional<std::string> reporterClassName(const std::optional<RHComponentIdentity>& identity);

private:
    std::shared_ptr<RHReporter> component_;
};

}  // namespace diag
