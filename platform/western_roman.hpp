// The 8-bit, ASCII-compatible Western (Roman) encoding that registry search
// names and values are written in. Bytes 0x00-0x7F are ASCII; the 128 high
// bytes map to the code points of the table in western_roman.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Code point of one byte; every byte has one.
char32_t westernRomanToUnicode(std::uint8_t byte) noexcept;
// Byte of one code point, or nothing when the encoding cannot hold it.
std::optional<std::uint8_t> westernRomanFromUnicode(char32_t codePoint) noexcept;

// Decodes 8-bit text into UTF-8.
std::string westernRomanToUtf8(std::string_view text);

// Encodes UTF-8 text into `out`, stopping at the first character the encoding
// cannot hold (an invalid UTF-8 sequence counts as one) or when `out` is full.
// Returns the number of bytes written.
std::size_t westernRomanFromUtf8(std::string_view utf8, std::span<std::uint8_t> out) noexcept;

}  // namespace platform
