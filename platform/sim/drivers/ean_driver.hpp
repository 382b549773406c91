// The simulated firmware image service ("ean" in a profile). A combined method
// call whose first scalar input is an image's four-character code answers one
// 64-bit scalar: selector 3 the image's size, selector 7 its update count. An
// image it does not know fails the call.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/driver.hpp"

namespace sim {

inline constexpr std::uint32_t kEanImageSizeSelector = 3;
inline constexpr std::uint32_t kEanUpdateCountSelector = 7;

// Every present member must match for the fault to apply.
struct EanFault {
    std::optional<std::uint32_t> selector;
    std::optional<std::uint32_t> code;
    Status status = platform::kErrorGeneral;
};

struct EanConfig {
    std::map<std::uint32_t, std::uint64_t> imageSizes;    // by image code
    std::map<std::uint32_t, std::uint64_t> updateCounts;  // by image code
    std::vector<EanFault> faults;
};

class EanDriver final : public Driver {
public:
    explicit EanDriver(EanConfig config = {});

    void setImageSize(std::uint32_t code, std::uint64_t size);
    void setUpdateCount(std::uint32_t code, std::uint64_t count);
    void addFault(EanFault fault);

    std::size_t opens() const noexcept { return opens_.load(); }
    std::size_t closes() const noexcept { return closes_.load(); }
    std::size_t methodCalls() const noexcept { return methodCalls_.load(); }

    Status open(std::uint32_t type) override;
    void close() override;
    Status callMethod(std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                      std::span<const std::uint8_t> structInput, std::uint64_t* scalarOutput,
                      std::uint32_t* scalarOutputCount, void* structOutput, std::size_t* structOutputSize) override;

private:
    Status answer(std::uint32_t selector, std::span<const std::uint64_t> scalarInput, std::uint64_t* scalarOutput,
                  std::uint32_t capacity) const;

    mutable std::mutex mutex_;
    EanConfig config_;
    std::atomic<std::size_t> opens_{0};
    std::atomic<std::size_t> closes_{0};
    std::atomic<std::size_t> methodCalls_{0};
};

// The "ean" kind: {"kind", "imageSizes": {CODE: N}, "updateCounts": {CODE: N},
// "faults": [{"selector": S, "code": CODE, "status": STATUS}]}.
diag::Result<std::shared_ptr<Driver>> makeEanDriver(const DriverDescriptor& descriptor);

}  // namespace sim
