/*
 * Copies text into HTML one UTF-8 sequence at a time. utf8SequenceLength classifies the bytes at
 * the front: multibyte sequences are copied whole, malformed bytes are replaced, and ASCII goes
 * through a switch that escapes markup and control characters. Output is appended to the caller's
 * string, so a page can be built in one buffer.
 */
#include "tools/common/html_escape.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tools {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0. Rejects
// overlong forms, surrogates and code points past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view s) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    // The view must not be empty, as this reads without a bounds check. The continuation helper
    // checks its index, so a sequence cut off by the end of the text yields 0.
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) return 1;
    // Lead bytes C0 and C1 could only begin overlong forms, so the range starts at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (b0 == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

void appendEscapedHtml(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is dropped, so whatever follows is examined afresh: E2 80 and then a
            // less-than sign gives two replacement characters and an escaped sign, not a swallowed
            // one.
            text.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\t':
            case '\n':
            case '\r': out += static_cast<char>(c); break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    // Byte 1B becomes the four characters \x1b, which fit the buffer with their
                    // terminator.
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        text.remove_prefix(1);
    }
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    appendEscapedHtml(out, text);
    return out;
}

}  // namespace tools
