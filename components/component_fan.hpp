// The fan: its current speed, asked from the power-management thermal driver
// through a driver connection. Present when that driver's service is registered.
#pragma once

#include <functional>

#include "platform/types.hpp"
#include "reporter/component_base.hpp"

namespace diag {

class ComponentFan : public ComponentBase {
public:
    using ServiceBlock = std::function<void(platform::Handle service)>;
    using ConnectionBlock = std::function<void(platform::Handle connection)>;

    bool isPresent() override;
    // "currentSpeed": the fan speed, or null.
    void populateAttributes(pv::Value& attributes) override;

    // Runs the block once with the thermal service (0 when there is none) and
    // releases the service afterwards.
    void performThermalServiceOperationUsingBlock(const ServiceBlock& block);
    // Runs the block once with a connection to the thermal service (0 when it
    // cannot be opened) and closes the connection afterwards.
    void performThermalConnectionOperationUsingBlock(const ConnectionBlock& block);

    // The driver's fan speed (u64), or none.
    pv::Value currentFanSpeed();
};

}  // namespace diag
