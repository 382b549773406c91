// Kernel settings of the simulated device, from the device's settings by name
// (the profile's "kernel" member, Device::setKernelSetting). A text setting
// reads as its bytes and a zero byte, a data setting as its bytes, a number as
// its native bytes in the width of its type; any other value, like an unknown
// name, fails.
#pragma once

#include <functional>
#include <string_view>

#include "platform/kernel_settings.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimKernelSettings final : public platform::KernelSettings {
public:
    // `setting` gives the current value of a setting by name, or none.
    SimKernelSettings(FaultInjector& faults, std::function<pv::Value(std::string_view)> setting)
        : faults_(faults), setting_(std::move(setting)) {}

    bool readByName(std::string_view name, std::span<std::uint8_t> buffer, std::size_t& length) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value(std::string_view)> setting_;
};

}  // namespace sim
