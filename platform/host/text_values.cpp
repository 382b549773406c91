/*
 * Parses short texts into numbers and words without throwing on bad input. The number parsers trim
 * first and accept a text only as a whole, so "12 kB" gives none rather than 12; parseInteger()
 * handles the sign and leaves the digits to parseUnsigned().
 */
#include "platform/host/text_values.hpp"

#include <charconv>

namespace host {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    text = trimmed(text);
    int base = 10;
    // A bare "0x" is too short for this branch and is then refused as a decimal, since parsing
    // stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The first test catches values past 64 bits and texts without a leading digit, the second
    // leftover characters.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '-') {
        const auto magnitude = parseUnsigned(text.substr(1));
        // The bound keeps the cast and the negation from overflowing; it also refuses the lowest
        // 64-bit value, whose magnitude is INT64_MAX + 1.
        if (!magnitude || *magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return -static_cast<std::int64_t>(*magnitude);
    }
    const auto value = parseUnsigned(text);
    if (!value || *value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < text.size() && !(text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r'))
            ++end;
        // Blanks at the end of the text leave an empty span here, which is not a word. The views
        // point into the caller's text and must not outlive it.
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace host
