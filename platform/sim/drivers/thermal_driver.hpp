// The simulated power-management thermal driver ("thermal" in a profile). A
// scalar method call on selector 1 with no inputs answers one 64-bit scalar:
// the fan speed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/driver.hpp"

namespace sim {

inline constexpr std::uint32_t kThermalFanSpeedSelector = 1;

struct ThermalFault {
    std::uint32_t selector = kThermalFanSpeedSelector;
    Status status = platform::kErrorGeneral;
};

struct ThermalConfig {
    std::optional<std::uint64_t> fanSpeed;  // none: the driver has no fan to ask
    std::vector<ThermalFault> faults;
};

class ThermalDriver final : public Driver {
public:
    explicit ThermalDriver(ThermalConfig config = {});

    void setFanSpeed(std::optional<std::uint64_t> speed);
    void addFault(ThermalFault fault);

    std::size_t opens() const noexcept { return opens_.load(); }
    std::size_t closes() const noexcept { return closes_.load(); }
    std::size_t scalarCalls() const noexcept { return scalarCalls_.load(); }

    Status open(std::uint32_t type) override;
    void close() override;
    Status callScalar(std::uint32_t selector, std::span<const std::uint64_t> input, std::uint64_t* output,
                      std::uint32_t* outputCount) override;

private:
    mutable std::mutex mutex_;
    ThermalConfig config_;
    std::atomic<std::size_t> opens_{0};
    std::atomic<std::size_t> closes_{0};
    std::atomic<std::size_t> scalarCalls_{0};
};

// The "thermal" kind: {"kind", "fanSpeed": N, "faults": [{"selector": S, "status": STATUS}]}.
diag::Result<std::shared_ptr<Driver>> makeThermalDriver(const DriverDescriptor& descriptor);

}  // namespace sim
