// Writer of the FTL counter buffer format (statistics tunnel command 13), as
// the FTL and legacy parsers read it: little-endian 64-bit words, each record
// a header word (key ID in bits 0..31, element count in bits 32..63) followed
// by that many element words.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "nandinfo/parsers/ftl_keys.hpp"

namespace nandinfo {

// The end marker's key: with a non-zero count it ends the FTL parse, and the
// legacy parser steps over it like any key outside the table.
inline constexpr std::uint32_t kCounterBufferEndKey = 0xFFFF;

// One little-endian word.
void appendCounterWord(std::vector<std::uint8_t>& out, std::uint64_t word);

// A header alone, announcing `count` elements: for records that the caller
// completes, cuts short or leaves empty.
void appendCounterHeader(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::uint32_t count);

// A whole record. False, with nothing appended, when the element count does not
// fit the header's 32 bits.
bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId,
                         std::span<const std::uint64_t> elements);
bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId,
                         std::initializer_list<std::uint64_t> elements);

// Key 0xFFFF with one zero element, so that both parsers end cleanly on it.
void appendCounterEndMarker(std::vector<std::uint8_t>& out);

// The value of element `index` (from 0) of a key.
using FTLValueFunction = std::function<std::uint64_t(const StatsBufferKey& key, std::uint32_t index)>;

// One record per key of the table, in ID order, each with the key's configured
// element count.
void appendEveryFTLKey(std::vector<std::uint8_t>& out, const FTLValueFunction& value);

}  // namespace nandinfo
