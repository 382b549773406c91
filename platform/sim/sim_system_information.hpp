// The system-information call of the simulated device. It knows the boot
// time ({1, 21}), taken from the device clock's boot time; the profile's
// "systemInformation" member, {"fails": [[1, 21], ...]}, names calls that
// fail. Every other name fails as unknown.
#pragma once

#include <functional>

#include "platform/clock.hpp"
#include "platform/sim/device.hpp"
#include "platform/system_information.hpp"

namespace sim {

class SimSystemInformation final : public platform::SystemInformation {
public:
    SimSystemInformation(FaultInjector& faults, platform::Clock& clock, std::function<pv::Value()> member)
        : faults_(faults), clock_(clock), member_(std::move(member)) {}

    bool read(std::span<const int> name, std::span<std::uint8_t> buffer, std::size_t& length) override;

private:
    bool listedAsFailing(std::span<const int> name);

    FaultInjector& faults_;
    platform::Clock& clock_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
