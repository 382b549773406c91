#include "synthetic/telemetry_list_encoder.hpp"

#include "synthetic/list_encoding.hpp"

namespace nandinfo {

std::vector<std::uint8_t> encodeTelemetryList(std::span<const TelemetryBus> buses) {
    std::vector<std::uint8_t> out;
    out.reserve(kTelemetryBytesPerBus * buses.size());
    for (const TelemetryBus& bus : buses) {
        const std::size_t start = out.size();
        out.resize(start + kNandCounterBlockBytes, 0);
        for (const auto& [word, value] : bus.blockWords) {
            if (word >= kNandCounterBlockWords) continue;
            for (std::size_t i = 0; i < 4; ++i) out[start + 4 * word + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    for (const TelemetryBus& bus : buses) {
        for (const std::int32_t word : bus.record) detail::appendLE(out, static_cast<std::uint32_t>(word), 4);
    }
    return out;
}

}  // namespace nandinfo
