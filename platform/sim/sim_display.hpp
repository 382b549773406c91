// The display service of the simulated device, answering from the profile's
// "display" member: {"width": N, "height": N, "refreshRate": SECONDS}. Without
// the member the device drives no display.
#pragma once

#include <functional>
#include <memory>

#include "platform/display_service.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimDisplayService final : public platform::DisplayService {
public:
    // `display` gives the current "display" member, or none.
    SimDisplayService(FaultInjector& faults, std::function<pv::Value()> display)
        : faults_(faults), display_(std::move(display)) {}

    // The display handed out keeps the mode and refresh rate of the moment it
    // was asked for, so it stays usable after the device is gone.
    std::shared_ptr<platform::Display> mainDisplay() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> display_;
};

}  // namespace sim
