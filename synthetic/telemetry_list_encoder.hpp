// Writer of the telemetry list (tunnel command 17): one 4096-byte counter
// block per flash bus, then one 32-byte record per bus (eight signed 32-bit
// words: RD, PE, Max_PE_rate, t0, Ret, block_type, num_pages and one that is
// not read), all little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "nandinfo/parsers/nand_counter_record.hpp"

namespace nandinfo {

inline constexpr std::uint64_t kTelemetryBusRecordBytes = 32;
inline constexpr std::uint64_t kTelemetryBytesPerBus = kNandCounterBlockBytes + kTelemetryBusRecordBytes;

struct TelemetryBus {
    // Block words by number; words not named are 0. A number past the block
    // is ignored.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blockWords;
    std::array<std::int32_t, 8> record{};
};

std::vector<std::uint8_t> encodeTelemetryList(std::span<const TelemetryBus> buses);

}  // namespace nandinfo
