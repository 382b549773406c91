/*
 * Folds hex text into numbers two characters at a time: hexStringToInt32 cuts the text into pairs,
 * has hexStringToByte convert each, and places the byte by how many characters remain.
 */
#include "nandinfo/parsers/hex_string.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/log_format.hpp"

namespace nandinfo {

namespace {

// ASCII only: the text comes from the driver and may hold any byte.
char lowered(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The given length may exceed the text, so the smallest of the three bounds wins; with an empty
// text the callers' loops do not run and the result is 0.
std::size_t readable(std::string_view text, std::uint32_t length, std::size_t limit) noexcept {
    return std::min({static_cast<std::size_t>(length), text.size(), limit});
}

}  // namespace

std::uint8_t hexStringToByte(std::string_view text, std::uint32_t length) {
    const std::size_t n = readable(text, length, 2);
    unsigned result = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = lowered(text[i]);
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            platform::consoleOut("unrecognized hex character: %c", static_cast<unsigned char>(c));
        }
        // An unrecognized character still takes up its four bits: "g5" gives 0x05 and "5g" gives
        // 0x50.
        result = ((result << 4) & 0xFFu) + digit;
    }
    return static_cast<std::uint8_t>(result);
}

std::uint32_t hexStringToInt32(std::string_view text, std::uint32_t length) {
    const std::size_t n = readable(text, length, 8);
    std::uint32_t result = 0;
    for (std::size_t p = 0; p < n; p += 2) {
        const std::size_t remaining = n - p;
        const auto width = static_cast<std::uint32_t>(std::min<std::size_t>(remaining, 2));
        const std::uint8_t byte = hexStringToByte(text.substr(p), width);
        // Eight characters give shifts of 24, 16, 8 and 0; three leave 3, then 1, giving 8 and 0.
        result |= std::uint32_t{byte} << (8 * ((remaining - 1) / 2));
    }
    return result;
}

}  // namespace nandinfo
