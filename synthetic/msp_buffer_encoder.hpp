// Writer of the MSP statistics buffer format: entries of a 16-bit key, a
// 16-bit data length in bytes and the data, all little-endian and packed with
// no alignment; a decoded entry holds 4-byte unsigned elements.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "nandinfo/parsers/msp_keys.hpp"

namespace nandinfo {

inline constexpr std::uint16_t kMSPSkipKey = 0x2FFE;
inline constexpr std::uint16_t kMSPEndKey = 0x2FFF;

// A header alone, stating `length` data bytes that the caller may or may not
// supply.
void appendMSPHeader(std::vector<std::uint8_t>& out, std::uint16_t key, std::uint16_t length);

// An entry of raw data bytes, for lengths that are not whole elements. False,
// with nothing appended, when the data does not fit the 16-bit length.
bool appendMSPBytes(std::vector<std::uint8_t>& out, std::uint16_t key, std::span<const std::uint8_t> data);

// An entry of 4-byte elements. False, with nothing appended, when they do not
// fit the 16-bit length.
bool appendMSPEntry(std::vector<std::uint8_t>& out, std::uint16_t key, std::span<const std::uint32_t> elements);
bool appendMSPEntry(std::vector<std::uint8_t>& out, std::uint16_t key, std::initializer_list<std::uint32_t> elements);

// Key 0x2FFF with four zero bytes: a zero length would make it an empty header
// rather than the end.
void appendMSPEndMarker(std::vector<std::uint8_t>& out);

// The value of element `index` (from 0) of a key.
using MSPValueFunction = std::function<std::uint32_t(const MSPStatsKey& key, std::uint32_t index)>;

// One entry per key of the table, in ID order, each with the key's configured
// element count.
void appendEveryMSPKey(std::vector<std::uint8_t>& out, const MSPValueFunction& value);

}  // namespace nandinfo
