/*
 * Setup picks a reporter from the identity and keeps it in component_; the other two calls only
 * forward to that object, so they report nothing until one is held.
 */
#include "reporter/report_controller.hpp"

#include "platform/log_format.hpp"
#include "reporter/class_registry.hpp"

namespace diag {

namespace {
constexpr int kControllerLogCategory = 6;
}

std::optional<std::string> ReportController::reporterClassName(const std::optional<RHComponentIdentity>& identity) {
    if (!identity || !identity->type) return std::nullopt;
    // Type "Sensor" with identifier "Temperature" gives "ComponentSensorTemperature"; with no
    // identifier it stays "ComponentSensor".
    std::string name = "Component" + *identity->type;
    if (identity->identifier) name += *identity->identifier;
    return name;
}

void ReportController::setupWithContext(const pv::Value& context) {
    const std::optional<std::string> className = reporterClassName(componentIdentity());
    if (!className) return;
    std::shared_ptr<RHReporter> reporter = ClassRegistry::shared().createReporter(*className);
    if (!reporter) return;
    component_ = std::move(reporter);
    // The call goes through component_ because the local pointer was emptied by the move.
    component_->setupWithContext(context);
    platform::diagLog(kControllerLogCategory, platform::DiagLevel::Default, "Running [%@]", *className);
}

bool ReportController::isPresent() { return component_ ? component_->isPresent() : false; }

void ReportController::populateAttributes(pv::Value& attributes) {
    if (component_) component_->populateAttributes(attributes);
}

}  // namespace diag
