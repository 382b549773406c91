// Writer of the counter buffer format that a flash controller answers the
// statistics command with: little-endian 64-bit words, each record a header
// word (key ID in bits 0..31, element count in bits 32..63) followed by that
// many element words. It lives here, below the storage library, because the
// host platform's storage driver writes such buffers too; which key IDs mean
// what is the storage library's key table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace platform {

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
bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId, std::span<const std::uint64_t> elements);
bool appendCounterRecord(std::vector<std::uint8_t>& out, std::uint32_t keyId,
                         std::initializer_list<std::uint64_t> elements);

// Key 0xFFFF with one zero element, so that both parsers end cleanly on it.
void appendCounterEndMarker(std::vector<std::uint8_t>& out);

}  // namespace platform
