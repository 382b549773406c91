/*
 * Simulates a driver whose methods each return one number, looked up by a code in the image size
 * or update count table. callMethod takes the lock and sets the output counts, while answer
 * decides the result, letting configured faults go first. The setters take the same mutex, so
 * tables and faults can change between calls from other threads.
 */
#include "platform/sim/drivers/ean_driver.hpp"

#include <utility>

namespace sim {

EanDriver::EanDriver(EanConfig config) : config_(std::move(config)) {}

void EanDriver::setImageSize(std::uint32_t code, std::uint64_t size) {
    std::lock_guard lock(mutex_);
    config_.imageSizes[code] = size;
}

void EanDriver::setUpdateCount(std::uint32_t code, std::uint64_t count) {
    std::lock_guard lock(mutex_);
    config_.updateCounts[code] = count;
}

void EanDriver::addFault(EanFault fault) {
    std::lock_guard lock(mutex_);
    config_.faults.push_back(fault);
}

Status EanDriver::open(std::uint32_t) {
    ++opens_;
    return platform::kSuccess;
}

void EanDriver::close() { ++closes_; }

Status EanDriver::callMethod(std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                             std::span<const std::uint8_t>, std::uint64_t* scalarOutput,
                             std::uint32_t* scalarOutputCount, void*, std::size_t* structOutputSize) {
    ++methodCalls_;
    if (structOutputSize != nullptr) *structOutputSize = 0;
    // Capacity is read before the count is overwritten below. It is 0 when either pointer is null,
    // which makes answer refuse the call before writing through scalarOutput.
    const std::uint32_t capacity = scalarOutput != nullptr && scalarOutputCount != nullptr ? *scalarOutputCount : 0;
    std::lock_guard lock(mutex_);
    const Status status = answer(selector, scalarInput, scalarOutput, capacity);
    if (scalarOutputCount != nullptr) *scalarOutputCount = status == platform::kSuccess ? 1 : 0;
    return status;
}

// Must be called with mutex_ held, since it walks the faults and tables.
Status EanDriver::answer(std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                         std::uint64_t* scalarOutput, std::uint32_t capacity) const {
    const std::optional<std::uint64_t> code =
        scalarInput.empty() ? std::nullopt : std::optional<std::uint64_t>(scalarInput[0]);
    // The first matching fault wins, in list order. An unset selector or code matches anything,
    // but a fault that names a code skips calls without scalar input.
    for (const EanFault& fault : config_.faults) {
        if (fault.selector && *fault.selector != selector) continue;
        if (fault.code && (!code || *code != *fault.code)) continue;
        return fault.status;
    }
    const std::map<std::uint32_t, std::uint64_t>* table = nullptr;
    if (selector == kEanImageSizeSelector)
        table = &config_.imageSizes;
    else if (selector == kEanUpdateCountSelector)
        table = &config_.updateCounts;
    else
        return platform::kErrorUnsupported;
    if (!code || capacity < 1) return platform::kErrorBadArgument;
    // Without this test the cast below would cut 4294967309 down to 13 and answer for the wrong
    // code.
    if (*code > UINT32_MAX) return platform::kErrorNotFound;
    const auto found = table->find(static_cast<std::uint32_t>(*code));
    if (found == table->end()) return platform::kErrorNotFound;
    *scalarOutput = found->second;
    return platform::kSuccess;
}

}  // namespace sim
