// A driver answers only the calls its kind overrides; everything else is a
// method it does not have.
#include "platform/sim/driver.hpp"

namespace sim {

Status Driver::callStruct(std::uint32_t, std::span<const std::uint8_t>, void*, std::size_t* outputSize) {
    if (outputSize != nullptr) *outputSize = 0;
    return platform::kErrorUnsupported;
}

Status Driver::callScalar(std::uint32_t, std::span<const std::uint64_t>, std::uint64_t*, std::uint32_t* outputCount) {
    if (outputCount != nullptr) *outputCount = 0;
    return platform::kErrorUnsupported;
}

Status Driver::callMethod(std::uint32_t, std::span<const std::uint64_t>, std::span<const std::uint8_t>, std::uint64_t*,
                          std::uint32_t* scalarOutputCount, void*, std::size_t* structOutputSize) {
    if (scalarOutputCount != nullptr) *scalarOutputCount = 0;
    if (structOutputSize != nullptr) *structOutputSize = 0;
    return platform::kErrorUnsupported;
}

}  // namespace sim
