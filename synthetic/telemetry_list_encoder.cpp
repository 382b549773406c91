/*
 * Packs the counter blocks of all buses back to back and their records after the last block, so
 * with N buses the record of bus i starts at 4096 * N + 32 * i.
 */
#include "synthetic/telemetry_list_encoder.hpp"

#include "platform/wire.hpp"

namespace nandinfo {

std::vector<std::uint8_t> encodeTelemetryList(std::span<const TelemetryBus> buses) {
    std::vector<std::uint8_t> out;
    out.reserve(kTelemetryBytesPerBus * buses.size());
    for (const TelemetryBus& bus : buses) {
        const std::size_t start = out.size();
        out.resize(start + kNandCounterBlockBytes, 0);
        for (const auto& [word, value] : bus.blockWords) {
            // The offset 4 * word would otherwise fall past the bytes just added.
            if (word >= kNandCounterBlockWords) continue;
            platform::wire::storeLE32(out, start + 4 * std::uint64_t{word}, static_cast<std::uint32_t>(value));
        }
    }
    for (const TelemetryBus& bus : buses) {
        for (const std::int32_t word : bus.record) platform::wire::appendLE(out, static_cast<std::uint32_t>(word), 4);
    }
    return out;
}

}  // namespace nandinfo
