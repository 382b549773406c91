// The common read-path counter record of one flash bus. Every NAND family's
// raw counter block is mapped onto this one layout, so that the structured
// storage log names the same counters whatever the flash on the bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nandinfo {

// A raw counter block: 1024 little-endian 32-bit words, one block per bus.
inline constexpr std::size_t kNandCounterBlockBytes = 4096;
inline constexpr std::size_t kNandCounterBlockWords = kNandCounterBlockBytes / 4;

inline constexpr std::size_t kNandCounterRecordWords = 177;

// Words 0-176 in groups (readStage, initialReadStage, ...; see
// nandCounterGroups()). The caller zero-fills it before a parse, so every word
// that the parse's map does not name reads 0.
struct NandCounterRecord {
    std::array<std::uint32_t, kNandCounterRecordWords> words{};
};

static_assert(sizeof(NandCounterRecord) == 708, "the record is 177 32-bit words");

}  // namespace nandinfo
