/*
 * Converts text between the 8-bit encoding and Unicode, one character at a time. One table drives
 * both directions: decoding indexes it by byte, while encoding searches a copy sorted by code
 * point that is built from it at compile time. The two text functions loop over the
 * single-character ones and leave the UTF-8 work to pv. Bytes below 0x80 bypass both tables, since
 * they equal their code points.
 */
#include "platform/western_roman.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "pv/utf8.hpp"

namespace platform {
namespace {

// Code points of bytes 0x80-0xFF.
constexpr std::array<char32_t, 128> kHighBytes = {
    // 0x80
    0x00C4,
    0x00C5,
    0x00C7,
    0x00C9,
    0x00D1,
    0x00D6,
    0x00DC,
    0x00E1,
    0x00E0,
    0x00E2,
    0x00E4,
    0x00E3,
    0x00E5,
    0x00E7,
    0x00E9,
    0x00E8,
    // 0x90
    0x00EA,
    0x00EB,
    0x00ED,
    0x00EC,
    0x00EE,
    0x00EF,
    0x00F1,
    0x00F3,
    0x00F2,
    0x00F4,
    0x00F6,
    0x00F5,
    0x00FA,
    0x00F9,
    0x00FB,
    0x00FC,
    // 0xA0
    0x2020,
    0x00B0,
    0x00A2,
    0x00A3,
    0x00A7,
    0x2022,
    0x00B6,
    0x00DF,
    0x00AE,
    0x00A9,
    0x2122,
    0x00B4,
    0x00A8,
    0x2260,
    0x00C6,
    0x00D8,
    // 0xB0
    0x221E,
    0x00B1,
    0x2264,
    0x2265,
    0x00A5,
    0x00B5,
    0x2202,
    0x2211,
    0x220F,
    0x03C0,
    0x222B,
    0x00AA,
    0x00BA,
    0x03A9,
    0x00E6,
    0x00F8,
    // 0xC0
    0x00BF,
    0x00A1,
    0x00AC,
    0x221A,
    0x0192,
    0x2248,
    0x2206,
    0x00AB,
    0x00BB,
    0x2026,
    0x00A0,
    0x00C0,
    0x00C3,
    0x00D5,
    0x0152,
    0x0153,
    // 0xD0
    0x2013,
    0x2014,
    0x201C,
    0x201D,
    0x2018,
    0x2019,
    0x00F7,
    0x25CA,
    0x00FF,
    0x0178,
    0x2044,
    0x20AC,
    0x2039,
    0x203A,
    0xFB01,
    0xFB02,
    // 0xE0
    0x2021,
    0x00B7,
    0x201A,
    0x201E,
    0x2030,
    0x00C2,
    0x00CA,
    0x00C1,
    0x00CB,
    0x00C8,
    0x00CD,
    0x00CE,
    0x00CF,
    0x00CC,
    0x00D3,
    0x00D4,
    // 0xF0
    0xF8FF,
    0x00D2,
    0x00DA,
    0x00DB,
    0x00D9,
    0x0131,
    0x02C6,
    0x02DC,
    0x00AF,
    0x02D8,
    0x02D9,
    0x02DA,
    0x00B8,
    0x02DD,
    0x02DB,
    0x02C7,
};

// The same table keyed by code point, sorted at compile time, so encoding a
// character is a binary search rather than a scan.
using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 128>;
// Pairs each code point with its byte, then sorts. Pairs order by their first member, so the code
// point is the key: the first entry is {0x00A0, 0xCA}.
constexpr Reverse makeReverse() {
    Reverse r{};
    for (std::size_t i = 0; i < kHighBytes.size(); ++i) r[i] = {kHighBytes[i], static_cast<std::uint8_t>(0x80 + i)};
    std::sort(r.begin(), r.end());
    return r;
}
constexpr Reverse kReverse = makeReverse();

// Sorting puts equal code points side by side, so comparing neighbours finds a duplicate. With
// one, encoding could not return both bytes, and a decoded byte might not encode back to itself.
constexpr bool uniqueCodePoints() {
    for (std::size_t i = 1; i < kReverse.size(); ++i)
        if (kReverse[i - 1].first == kReverse[i].first || kReverse[i].first < 0x80) return false;
    return true;
}
static_assert(uniqueCodePoints(), "each high byte must have its own non-ASCII code point");

}  // namespace

char32_t westernRomanToUnicode(std::uint8_t byte) noexcept {
    return byte < 0x80 ? char32_t{byte} : kHighBytes[byte - 0x80];
}

std::optional<std::uint8_t> westernRomanFromUnicode(char32_t codePoint) noexcept {
    if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
    // lower_bound gives the first entry not below the code point, which may be a larger one or the
    // end, so equality is tested before its byte is used. U+00E9 finds 0x8E.
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                                     [](const auto& entry, char32_t cp) { return entry.first < cp; });
    if (it == kReverse.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

std::string westernRomanToUtf8(std::string_view text) {
    std::string out;
    // A lower bound: a high byte grows to two or three UTF-8 bytes, as 0xDB does for U+20AC.
    out.reserve(text.size());
    for (const char c : text) pv::appendUtf8(out, westernRomanToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::size_t westernRomanFromUtf8(std::string_view utf8, std::span<std::uint8_t> out) noexcept {
    std::size_t written = 0;
    std::size_t pos = 0;
    // Each character becomes exactly one byte, so a full `out` never holds part of a character.
    // The loop relies on decodeUtf8 to advance `pos`.
    while (pos < utf8.size() && written < out.size()) {
        const char32_t cp = pv::decodeUtf8(utf8, pos);
        if (cp == pv::kInvalidUtf8) break;
        const auto byte = westernRomanFromUnicode(cp);
        if (!byte) break;
        out[written++] = *byte;
    }
    return written;
}

}  // namespace platform
