// The five vendor NAND counter parsers: each copies the words of one raw
// counter block layout into the common NandCounterRecord. Words the layout
// does not name are left as they are (the caller zero-fills the record).
#pragma once

#include <cstdint>
#include <span>

#include "nandinfo/parsers/nand_counter_record.hpp"

namespace nandinfo {

// `block` is one bus's 4096-byte counter block; only its first 4096 bytes are
// read, and a word past the end of a shorter span reads 0. A null record is
// left alone.
using NandCounterParser = void (*)(std::span<const std::uint8_t> block, NandCounterRecord* record);

// S3E.
void parseOnlyAlgoGenericCounters(std::span<const std::uint8_t> block, NandCounterRecord* record);
void parseCountersAlgoGeneric(std::span<const std::uint8_t> block, NandCounterRecord* record);

// S4E.
void parseOnlyAlgoGenericCountersS4(std::span<const std::uint8_t> block, NandCounterRecord* record);
void parseCountersAlgoGenericS4(std::span<const std::uint8_t> block, NandCounterRecord* record);

// Any other chip: the default map, and those of two manufacturers.
void parseCounters1y(std::span<const std::uint8_t> block, NandCounterRecord* record);
void parseCounters1xSandisk(std::span<const std::uint8_t> block, NandCounterRecord* record);
void parseCounters1xHynix(std::span<const std::uint8_t> block, NandCounterRecord* record);

}  // namespace nandinfo
