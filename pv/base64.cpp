/*
 * Encodes bytes as padded Base64 text and decodes it strictly. Both directions work on 24-bit
 * groups, three bytes against four characters, and the decode table is derived from the encoding
 * alphabet so the two cannot disagree. The decoder accepts no whitespace or missing padding.
 */
#include <array>
#include <cstdint>

#include "pv/json.hpp"

namespace pv {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> t{};
    // 0 is the value of 'A', so characters outside the alphabet need a negative mark.
    t.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        t[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kDecode = makeDecodeTable();
}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The first byte goes on top: 4D 61 6E becomes 0x4D616E, split into 19, 22, 5, 46, or
        // "TWFu".
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    // `out` is filled only on success, so a refused text leaves it empty. Empty text succeeds with
    // no bytes.
    out.clear();
    if (text.size() % 4 != 0) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t pad = 0;
        if (last) pad = (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=');
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4 - pad; ++j) {
            const std::int8_t d = kDecode[static_cast<std::uint8_t>(text[i + j])];
            if (d < 0) return false;  // also rejects '=' anywhere but the final padding
            n = (n << 6) | static_cast<std::uint32_t>(d);
        }
        // Moves a short group up to its place in the 24 bits. "TQ==" gives 0x4D0, then 0x4D0000,
        // whose top byte is the result; "TR==" leaves 0x1000 below it and is refused.
        n <<= 6 * pad;
        // Padding bits must be zero, so every byte string has one encoding.
        if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) return false;
        bytes.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) bytes.push_back(static_cast<std::uint8_t>(n));
    }
    out = std::move(bytes);
    return true;
}

}  // namespace pv
