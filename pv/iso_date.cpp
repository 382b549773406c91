// ISO-8601 dates. The fraction is written with as many digits as it takes for
// the text to read back as the very same double, and read back by rebuilding
// the exact decimal seconds value, so every date in years 0001..9999 survives
// a round trip bit for bit.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "pv/civil_date.hpp"
#include "pv/detail/float_text.hpp"
#include "pv/json.hpp"

namespace pv {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z.
constexpr double kFirstSecond = -62135596800.0;
constexpr double kEndSecond = 253402300800.0;

unsigned daysInMonth(std::int64_t y, unsigned m) noexcept {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Ten's complement of a fraction's digits: the digits of 1 - 0.digits. The
// digits must not all be zero.
std::string complementFraction(std::string digits) {
    bool borrow = false;
    for (std::size_t i = digits.size(); i-- > 0;) {
        int d = digits[i] - '0';
        int r = (borrow ? 9 : 10) - d;
        if (!borrow && d == 0) {
            r = 0;
        } else {
            borrow = true;
        }
        digits[i] = static_cast<char>('0' + r);
    }
    return digits;
}

std::string trimZeros(std::string_view digits) {
    const auto end = digits.find_last_not_of('0');
    return std::string(end == std::string_view::npos ? std::string_view() : digits.substr(0, end + 1));
}

bool readDigits(std::string_view text, std::size_t& pos, std::size_t n, unsigned& out) noexcept {
    if (text.size() - pos < n) return false;
    unsigned v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    pos += n;
    out = v;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) noexcept {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The two letters of the layout, 'T' and 'Z', may each be written in lower
// case, as RFC 3339 allows.
bool expectLetter(std::string_view text, std::size_t& pos, char upper) noexcept {
    return expect(text, pos, upper) || expect(text, pos, static_cast<char>(upper - 'A' + 'a'));
}

}  // namespace

std::string formatIsoDate(double seconds) {
    if (!std::isfinite(seconds)) return detail::nonFiniteText(seconds);
    if (!(seconds >= kFirstSecond && seconds < kEndSecond)) return detail::shortestText(seconds);

    // The shortest fixed text reads back as this double; its digits are the
    // exact decimal the date stands for.
    std::array<char, 1200> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), seconds, std::chars_format::fixed);
    if (r.ec != std::errc{}) return detail::shortestText(seconds);
    std::string_view text(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const auto dot = text.find('.');
    std::int64_t whole = 0;
    std::from_chars(text.data(), text.data() + (dot == std::string_view::npos ? text.size() : dot), whole);
    std::string fraction = dot == std::string_view::npos ? std::string() : trimZeros(text.substr(dot + 1));
    if (negative) {
        whole = -whole;
        if (!fraction.empty()) {
            // -12.25 is second -13 plus 0.75.
            whole -= 1;
            fraction = complementFraction(std::move(fraction));
        }
    }

    std::int64_t days = whole / kSecondsPerDay;
    std::int64_t secs = whole % kSecondsPerDay;
    if (secs < 0) {
        secs += kSecondsPerDay;
        days -= 1;
    }
    const CivilDate c = civilFromDays(days);
    std::array<char, 40> head{};
    std::snprintf(head.data(), head.size(), "%04lld-%02u-%02uT%02u:%02u:%02u", static_cast<long long>(c.year), c.month,
                  c.day, static_cast<unsigned>(secs / 3600), static_cast<unsigned>(secs / 60 % 60),
                  static_cast<unsigned>(secs % 60));
    std::string out(head.data());
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    out += 'Z';
    return out;
}

bool parseIsoDate(std::string_view text, double& secondsSince1970) {
    std::size_t pos = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, day) || !expectLetter(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, second)) {
        return false;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }
    std::string_view fraction;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t start = ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos == start) return false;
        fraction = text.substr(start, pos - start);
    }
    std::int64_t offset = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool minus = text[pos++] == '-';
        unsigned oh = 0, om = 0;
        if (!readDigits(text, pos, 2, oh)) return false;
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (!readDigits(text, pos, 2, om) || oh > 23 || om > 59) return false;
        offset = (static_cast<std::int64_t>(oh) * 60 + om) * 60 * (minus ? -1 : 1);
    } else if (!expectLetter(text, pos, 'Z')) {
        return false;
    }
    if (pos != text.size()) return false;

    const std::int64_t whole =
        daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset;
    const std::string digits = trimZeros(fraction);
    if (digits.empty()) {
        secondsSince1970 = static_cast<double>(whole);
        return true;
    }
    // Rebuild the exact decimal value and let from_chars round it once.
    std::string decimal = whole >= 0 ? std::to_string(whole) + "." + digits
                                     : "-" + std::to_string(-(whole + 1)) + "." + complementFraction(digits);
    double v = 0;
    const auto r = std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
    if (r.ec != std::errc{} || r.ptr != decimal.data() + decimal.size()) return false;
    secondsSince1970 = v;
    return true;
}

}  // namespace pv
