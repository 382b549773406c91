// Writer of the defects list (tunnel command 15): a word that is not read,
// the factory defect count, the entry count E, then E entries of 32 bytes,
// all little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nandinfo {

struct DefectEntry {
    std::uint16_t bus;
    std::uint16_t ce;
    std::uint32_t cau;
    std::uint32_t block;
    std::uint32_t cycle;
    std::uint32_t reason;
    std::uint32_t page;
    std::int8_t temperature;
    std::uint32_t defectMode;  // 0: as reported, 1: +200, 2: +100 to the reason
};

inline constexpr std::uint64_t kDefectsListHeaderBytes = 12;
inline constexpr std::uint64_t kDefectEntryBytes = 32;

// The three header words alone, for lists that the caller completes or cuts short.
void appendDefectsListHeader(std::vector<std::uint8_t>& out, std::uint32_t factoryCount, std::uint32_t entryCount);

void appendDefectEntry(std::vector<std::uint8_t>& out, const DefectEntry& entry);

// A whole list whose entry count matches the entries that follow.
std::vector<std::uint8_t> encodeDefectsList(std::uint32_t factoryCount, std::span<const DefectEntry> entries);

}  // namespace nandinfo
