// The zone description reader on any bytes, and the footer rule reader on
// any text. Whatever they accept gives, at every moment, an offset within the
// range a zone can have: under a day for the listed types, up to 24:59:59 and
// an hour of daylight time for a rule.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "platform/time_zones.hpp"

namespace {

constexpr std::int32_t kMostOffset = 24 * 3600 + 59 * 60 + 59 + 3600;

void checkOffsets(const auto& zone, std::string_view bytes) {
    const std::int64_t moments[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 1, 1893456000, 1909094400,
                                    std::numeric_limits<std::int64_t>::max()};
    for (const std::int64_t moment : moments) {
        const std::int32_t offset = zone.utcOffsetAt(moment);
        FUZZ_CHECK(offset >= -kMostOffset && offset <= kMostOffset);
    }
    // Moments taken from the input too, so that the transitions are met.
    for (std::size_t i = 0; i + 8 <= bytes.size() && i < 512; i += 8) {
        std::int64_t moment = 0;
        for (std::size_t k = 0; k < 8; ++k) moment = (moment << 8) | static_cast<unsigned char>(bytes[i + k]);
        const std::int32_t offset = zone.utcOffsetAt(moment);
        FUZZ_CHECK(offset >= -kMostOffset && offset <= kMostOffset);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<platform::ZoneDescription> zone = platform::ZoneDescription::parse(bytes)) {
        checkOffsets(*zone, bytes);
    }
    if (const std::optional<platform::ZoneRule> rule = platform::ZoneRule::parse(bytes)) checkOffsets(*rule, bytes);
    return 0;
}
