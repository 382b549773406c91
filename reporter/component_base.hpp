// The common base of every component reporter: a reporter that is never
// present and reports nothing, so that a class overrides only what it knows.
#pragma once

#include "reporter/rh_reporter.hpp"

namespace diag {

class ComponentBase : public RHReporterController, public RHReporter {
public:
    void setupWithContext(const pv::Value& context) override;
    bool isPresent() override;
    void populateAttributes(pv::Value& attributes) override;
    const std::optional<RHComponentIdentity>& componentIdentity() const override {
        return RHReporterController::componentIdentity();
    }
};

}  // namespace diag
