// Hex text to numbers, for the manufacturer identifier of the controller's
// characteristics. Both are total: they read at most `length` characters and
// never past the end of `text`, and a character that is not a hex digit
// counts as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace nandinfo {

// The first min(length, 2) characters as one byte. Each character that is not
// a hex digit writes "unrecognized hex character: %c" (lower-cased) to
// standard output.
std::uint8_t hexStringToByte(std::string_view text, std::uint32_t length);

// The first min(length, 8) characters, two per byte, the last byte first: an
// even count reads as big-endian hex ("603a57ff" is 0x603A57FF); with an odd
// count the last character is the lowest byte on its own ("abc" is 0xAB0C).
std::uint32_t hexStringToInt32(std::string_view text, std::uint32_t length);

}  // namespace nandinfo
