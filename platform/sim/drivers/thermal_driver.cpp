/*
 * Answers the fan-speed query from a config guarded by one mutex, which the setters share, so
 * speed and faults can change between calls. The open, close and call counters are atomics outside
 * that lock.
 */
#include "platform/sim/drivers/thermal_driver.hpp"

#include <utility>

namespace sim {

ThermalDriver::ThermalDriver(ThermalConfig config) : config_(std::move(config)) {}

void ThermalDriver::setFanSpeed(std::optional<std::uint64_t> speed) {
    std::lock_guard lock(mutex_);
    config_.fanSpeed = speed;
}

void ThermalDriver::addFault(ThermalFault fault) {
    std::lock_guard lock(mutex_);
    config_.faults.push_back(fault);
}

Status ThermalDriver::open(std::uint32_t) {
    ++opens_;
    return platform::kSuccess;
}

void ThermalDriver::close() { ++closes_; }

Status ThermalDriver::callScalar(std::uint32_t selector, std::span<const std::uint64_t> input, std::uint64_t* output,
                                 std::uint32_t* outputCount) {
    ++scalarCalls_;
    const std::uint32_t capacity = output != nullptr && outputCount != nullptr ? *outputCount : 0;
    // Cleared once the capacity has been read, so that each failing return below reports no
    // output.
    if (outputCount != nullptr) *outputCount = 0;
    std::lock_guard lock(mutex_);
    // Faults come before the selector test, so one can also give a status to a selector that is
    // otherwise unsupported.
    for (const ThermalFault& fault : config_.faults) {
        if (fault.selector == selector) return fault.status;
    }
    if (selector != kThermalFanSpeedSelector) return platform::kErrorUnsupported;
    // A capacity of at least 1 implies both pointers are non-null, which the two writes below rely
    // on.
    if (!input.empty() || capacity < 1) return platform::kErrorBadArgument;
    if (!config_.fanSpeed) return platform::kErrorUnsupported;
    *output = *config_.fanSpeed;
    *outputCount = 1;
    return platform::kSuccess;
}

}  // namespace sim
