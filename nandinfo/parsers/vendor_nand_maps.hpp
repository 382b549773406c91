// The vendor NAND counter tables: the record's groups, which raw block word
// fills which record word for each of the five block layouts, and which group
// elements each family emits. The data lives in vendor_nand_maps.cpp, written
// by scripts/gen_tables.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nandinfo {

// The parse layout on one bus: chip ids "S3E" and "S4E", or any other chip,
// whose manufacturer then picks one of three maps.
enum class NandFamily : std::uint8_t { S3E, S4E, Other };

// One group of consecutive record words, emitted as "name[element]". The
// reserved word has an empty name.
struct NandCounterGroup {
    std::string_view name;
    std::uint16_t firstWord;
    std::uint16_t count;
};

// The record word that takes the block word.
struct NandCounterWordMap {
    std::uint16_t recordWord;
    std::uint16_t blockWord;
};

// Elements 0 to elements - 1 of the group are emitted.
struct NandCounterEmission {
    std::uint8_t group;  // position in nandCounterGroups()
    std::uint8_t elements;
};

enum class NandCounterLayout : std::uint8_t {
    AlgoGeneric,    // parseOnlyAlgoGenericCounters (S3E)
    AlgoGenericS4,  // parseOnlyAlgoGenericCountersS4 (S4E)
    Counters1y,     // parseCounters1y (other, default)
    Counters1xSandisk,
    Counters1xHynix,
};

// All groups in record order; together they cover words 0-176.
std::span<const NandCounterGroup> nandCounterGroups() noexcept;

// The layout's map, group by group in record order; empty for an unknown layout.
std::span<const NandCounterWordMap> nandCounterMap(NandCounterLayout layout) noexcept;

// The family's emitted groups in record order; empty for an unknown family.
std::span<const NandCounterEmission> nandCounterEmissions(NandFamily family) noexcept;

}  // namespace nandinfo
