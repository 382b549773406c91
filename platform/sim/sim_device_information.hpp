// The device-information service of the simulated device: the profile's
// "deviceInfo" member, {"systemVersion": TEXT}. Like the real service it may
// only be asked on the main queue: asked from anywhere else it answers none,
// so a caller that forgets the hop sees it at once.
#pragma once

#include <functional>

#include "platform/device_information.hpp"
#include "platform/main_queue.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimDeviceInformation final : public platform::DeviceInformation {
public:
    SimDeviceInformation(FaultInjector& faults, platform::MainQueue& mainQueue, std::function<pv::Value()> member)
        : faults_(faults), mainQueue_(mainQueue), member_(std::move(member)) {}

    pv::Value copyOperatingSystemVersion() override;

private:
    FaultInjector& faults_;
    platform::MainQueue& mainQueue_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
