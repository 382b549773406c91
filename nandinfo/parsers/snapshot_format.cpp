#include "nandinfo/parsers/snapshot_format.hpp"

namespace nandinfo {
namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool isIntegerConversion(char c) noexcept {
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X';
}

// Flags that C (and POSIX, for '\'') defines for the conversion: '#' only for
// the octal and hexadecimal forms, '\'' (digit grouping) only for the decimal
// ones, '0' only for numbers, and for text or a character nothing but '-'.
// Anything else would leave the output to the C library's mercy.
bool flagAllowed(char flag, char conversion) noexcept {
    if (conversion == 's' || conversion == 'c') return flag == '-';
    if (flag == '#') return conversion == 'o' || conversion == 'x' || conversion == 'X';
    if (flag == '\'') return conversion == 'd' || conversion == 'i' || conversion == 'u';
    return true;
}

bool isFlag(char c) noexcept { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }

// Skips up to kSnapshotMaxFormatDigits digits; false when there are more.
bool skipDigits(std::string_view text, std::size_t& pos) noexcept {
    std::size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        if (++digits > kSnapshotMaxFormatDigits) return false;
    }
    return true;
}

// One conversion directive starting at text[start] == '%'. On success
// `end` is one past its conversion character. A field's 32-bit word reaches
// the C library as an int or unsigned int, so only the length modifiers that
// narrow such an argument ("h", "hh") go with the integer conversions; those
// that ask for a wider argument (l, ll, j, z, t, L) are refused, as are a
// precision for %c and any modifier on %c or %s.
bool parseConversion(std::string_view text, std::size_t start, std::size_t& end, char& conversion) noexcept {
    std::size_t pos = start + 1;
    const std::size_t flagsBegin = pos;
    while (pos < text.size() && isFlag(text[pos])) ++pos;
    const std::size_t flagsEnd = pos;
    if (!skipDigits(text, pos)) return false;
    bool precision = false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        precision = true;
        if (!skipDigits(text, pos)) return false;
    }
    std::size_t narrowing = 0;
    while (pos < text.size() && text[pos] == 'h' && narrowing < 2) ++pos, ++narrowing;
    if (pos >= text.size()) return false;
    conversion = text[pos];
    if (conversion != 's' && conversion != 'c' && !isIntegerConversion(conversion)) return false;
    if (narrowing != 0 && !isIntegerConversion(conversion)) return false;
    if (precision && conversion == 'c') return false;
    for (std::size_t f = flagsBegin; f < flagsEnd; ++f) {
        if (!flagAllowed(text[f], conversion)) return false;
    }
    end = pos + 1;
    return true;
}

}  // namespace

std::string_view snapshotFormatText(std::span<const std::uint8_t, kSnapshotFormatSize> bytes) noexcept {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    return {reinterpret_cast<const char*>(bytes.data()), n};
}

std::optional<SnapshotFormat> parseSnapshotFormat(std::string_view text, std::uint16_t type) noexcept {
    std::size_t wanted = 0;
    bool wantsText = false;
    switch (static_cast<SnapshotFieldType>(type)) {
        case SnapshotFieldType::value:
        case SnapshotFieldType::plainValue: wanted = 1; break;
        case SnapshotFieldType::milliseconds: wanted = 2; break;
        case SnapshotFieldType::priorityStats:
            wanted = 1;
            wantsText = true;
            break;
        default: return std::nullopt;
    }
    if (text.size() > kSnapshotFormatSize) return std::nullopt;

    SnapshotFormat format;
    std::size_t literalBegin = 0;
    std::size_t pos = 0;
    const auto addLiteral = [&](std::size_t endOfLiteral) {
        if (endOfLiteral > literalBegin) {
            format.pieces[format.count++] = {text.substr(literalBegin, endOfLiteral - literalBegin), 0};
        }
    };
    while (pos < text.size()) {
        if (text[pos] != '%') {
            ++pos;
            continue;
        }
        if (pos + 1 < text.size() && text[pos + 1] == '%') {
            pos += 2;  // stays in the literal text
            continue;
        }
        std::size_t end = 0;
        char conversion = 0;
        if (!parseConversion(text, pos, end, conversion)) return std::nullopt;
        if ((conversion == 's') != wantsText || format.conversions == wanted) return std::nullopt;
        addLiteral(pos);
        format.pieces[format.count++] = {text.substr(pos, end - pos), conversion};
        ++format.conversions;
        pos = end;
        literalBegin = end;
    }
    addLiteral(text.size());
    if (format.conversions != wanted) return std::nullopt;
    return format;
}

}  // namespace nandinfo
