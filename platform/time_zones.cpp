#include "platform/time_zones.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pv/civil_date.hpp"

namespace platform {

bool isZoneName(std::string_view zone) noexcept {
    if (zone.empty() || zone.size() > 255) return false;
    std::size_t start = 0;
    while (start <= zone.size()) {
        std::size_t end = zone.find('/', start);
        if (end == std::string_view::npos) end = zone.size();
        const std::string_view step = zone.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        for (const char c : step) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                               c == '-' || c == '+' || c == '.';
            if (!plain) return false;
        }
        start = end + 1;
    }
    return true;
}

namespace {

constexpr std::int64_t kDay = 86400;
// 400 Gregorian years are a whole number of weeks: every yearly rule repeats.
constexpr std::int64_t kCycle = 146097 * kDay;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
std::int64_t floorMod(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// ---- The footer's rule ----------------------------------------------------

class RuleText {
public:
    explicit RuleText(std::string_view text) noexcept : text_(text) {}
    bool atEnd() const noexcept { return pos_ == text_.size(); }
    bool take(char c) noexcept {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char peek() const noexcept { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // A zone abbreviation: letters, or <...> of letters, digits and signs.
    bool name() noexcept {
        const std::size_t from = pos_;
        if (take('<')) {
            while (pos_ < text_.size() && isQuotedNameChar(text_[pos_])) ++pos_;
            if (pos_ == from + 1 || !take('>')) return false;
            return true;
        }
        while (pos_ < text_.size() && isLetter(text_[pos_])) ++pos_;
        return pos_ > from;
    }

    // Up to `digits` decimal digits, at least one, no more than `max`.
    bool number(int digits, std::int32_t max, std::int32_t& out) noexcept {
        std::int32_t value = 0;
        int seen = 0;
        while (seen < digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++seen;
        }
        if (seen == 0 || value > max) return false;
        out = value;
        return true;
    }

    // [+-]hh[:mm[:ss]] in seconds, hours up to `maxHours`.
    bool clock(std::int32_t maxHours, std::int32_t& out) noexcept {
        const bool negative = take('-');
        if (!negative) take('+');
        std::int32_t h = 0, m = 0, s = 0;
        if (!number(3, maxHours, h)) return false;
        if (take(':')) {
            if (!number(2, 59, m)) return false;
            if (take(':') && !number(2, 59, s)) return false;
        }
        out = (h * 3600 + m * 60 + s) * (negative ? -1 : 1);
        return true;
    }

    bool date(ZoneRule::Date& out) noexcept {
        std::int32_t a = 0, b = 0, c = 0;
        if (take('J')) {
            if (!number(3, 365, a) || a < 1) return false;
            out.kind = ZoneRule::Date::Kind::julianNoLeap;
            out.day = static_cast<std::uint16_t>(a);
        } else if (take('M')) {
            if (!number(2, 12, a) || a < 1 || !take('.') || !number(1, 5, b) || b < 1 || !take('.') ||
                !number(1, 6, c)) {
                return false;
            }
            out.kind = ZoneRule::Date::Kind::monthWeekDay;
            out.month = static_cast<std::uint8_t>(a);
            out.week = static_cast<std::uint8_t>(b);
            out.day = static_cast<std::uint16_t>(c);
        } else {
            if (!number(3, 365, a)) return false;
            out.kind = ZoneRule::Date::Kind::dayOfYear;
            out.day = static_cast<std::uint16_t>(a);
        }
        out.time = 7200;
        if (take('/') && !clock(167, out.time)) return false;
        return true;
    }

private:
    static bool isLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool isQuotedNameChar(char c) noexcept {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-';
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The first day of a rule's date in a year, as days since 1970-01-01.
std::int64_t ruleDay(const ZoneRule::Date& date, std::int64_t year) noexcept {
    const std::int64_t newYear = pv::daysFromCivil(year, 1, 1);
    switch (date.kind) {
        case ZoneRule::Date::Kind::julianNoLeap:
            // February 29 is never counted: day 60 is March 1 in every year.
            return newYear + date.day - 1 + ((pv::isLeapYear(year) && date.day >= 60) ? 1 : 0);
        case ZoneRule::Date::Kind::dayOfYear: return newYear + date.day;
        case ZoneRule::Date::Kind::monthWeekDay: break;
    }
    const std::int64_t first = pv::daysFromCivil(year, date.month, 1);
    const std::int64_t nextMonth =
        date.month == 12 ? pv::daysFromCivil(year + 1, 1, 1) : pv::daysFromCivil(year, date.month + 1u, 1);
    const std::int64_t weekday = floorMod(first + 4, 7);  // 1970-01-01 was a Thursday
    std::int64_t day = first + floorMod(date.day - weekday, 7) + 7 * (date.week - 1);
    while (day >= nextMonth) day -= 7;  // week 5: the last such weekday
    return day;
}

}  // namespace

std::optional<ZoneRule> ZoneRule::parse(std::string_view text) noexcept {
    RuleText in(text);
    ZoneRule rule;
    std::int32_t west = 0;
    if (!in.name() || !in.clock(24, west)) return std::nullopt;
    rule.standardOffset = -west;
    if (in.atEnd()) return rule;
    if (!in.name()) return std::nullopt;
    rule.hasDaylight = true;
    rule.daylightOffset = rule.standardOffset + 3600;
    if (in.peek() != ',' && !in.atEnd()) {
        if (!in.clock(24, west)) return std::nullopt;
        rule.daylightOffset = -west;
    }
    if (in.take(',')) {
        if (!in.date(rule.start) || !in.take(',') || !in.date(rule.end)) return std::nullopt;
    } else {
        // No dates given: the second Sunday of March to the first of November.
        rule.start = {Date::Kind::monthWeekDay, 0, 2, 3, 7200};
        rule.end = {Date::Kind::monthWeekDay, 0, 1, 11, 7200};
    }
    if (!in.atEnd()) return std::nullopt;
    return rule;
}

std::int32_t ZoneRule::utcOffsetAt(std::int64_t secondsSince1970) const noexcept {
    if (!hasDaylight) return standardOffset;
    // The same moment of the 400-year cycle from 1970 on: the years stay small.
    const std::int64_t at = floorMod(secondsSince1970, kCycle);
    const std::int64_t year = pv::civilFromDays(floorDiv(at, kDay)).year;
    // The latest change at or before the moment, from the changes of the
    // years around it (a change may fall into the next year or the one
    // before: times run to 167 hours either way). On a tie, daylight time.
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    bool daylight = false;
    for (std::int64_t y = year - 2; y <= year + 1; ++y) {
        const std::int64_t begins = ruleDay(start, y) * kDay + start.time - standardOffset;
        const std::int64_t ends = ruleDay(end, y) * kDay + end.time - daylightOffset;
        if (ends <= at && ends > latest) {
            latest = ends;
            daylight = false;
        }
        if (begins <= at && begins >= latest) {
            latest = begins;
            daylight = true;
        }
    }
    return daylight ? daylightOffset : standardOffset;
}

// ---- The compiled description ---------------------------------------------

namespace {

class Bytes {
public:
    explicit Bytes(std::string_view bytes) noexcept : bytes_(bytes) {}
    std::uint64_t left() const noexcept { return bytes_.size() - pos_; }
    std::uint64_t position() const noexcept { return pos_; }
    bool skip(std::uint64_t n) noexcept {
        if (n > left()) return false;
        pos_ += n;
        return true;
    }
    bool view(std::uint64_t n, std::string_view& out) noexcept {
        if (n > left()) return false;
        out = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool big(int size, std::uint64_t& out) noexcept {
        if (static_cast<std::uint64_t>(size) > left()) return false;
        out = 0;
        for (int i = 0; i < size; ++i) out = (out << 8) | static_cast<unsigned char>(bytes_[pos_ + i]);
        pos_ += static_cast<std::uint64_t>(size);
        return true;
    }

private:
    std::string_view bytes_;
    std::uint64_t pos_ = 0;
};

struct Header {
    char version = 0;
    std::uint64_t isUtCount = 0, isStdCount = 0, leapCount = 0, timeCount = 0, typeCount = 0, charCount = 0;

    // The bytes of the data block that follows, with times of `timeSize` bytes.
    std::uint64_t blockSize(int timeSize) const noexcept {
        const auto t = static_cast<std::uint64_t>(timeSize);
        return timeCount * t + timeCount + typeCount * 6 + charCount + leapCount * (t + 4) + isStdCount + isUtCount;
    }
};

bool readHeader(Bytes& in, Header& h) {
    std::string_view magic;
    if (!in.view(4, magic) || magic != "TZif") return false;
    std::string_view version;
    if (!in.view(1, version) || !in.skip(15)) return false;
    h.version = version[0];
    if (h.version != '\0' && h.version < '2') return false;
    for (std::uint64_t* count : {&h.isUtCount, &h.isStdCount, &h.leapCount, &h.timeCount, &h.typeCount, &h.charCount}) {
        if (!in.big(4, *count)) return false;
    }
    // Every transition names a type by one byte; there is at least one type
    // and one abbreviation byte; the indicators are all there or absent.
    if (h.typeCount == 0 || h.typeCount > 256 || h.charCount == 0) return false;
    if ((h.isUtCount != 0 && h.isUtCount != h.typeCount) || (h.isStdCount != 0 && h.isStdCount != h.typeCount)) {
        return false;
    }
    return true;
}

}  // namespace

std::optional<ZoneDescription> ZoneDescription::parse(std::string_view bytes) {
    Bytes in(bytes);
    Header h;
    if (!readHeader(in, h)) return std::nullopt;
    int timeSize = 4;
    if (h.version != '\0') {
        // The first block has 32-bit times only; the second, 64-bit ones.
        if (!in.skip(h.blockSize(4)) || !readHeader(in, h)) return std::nullopt;
        timeSize = 8;
    }
    if (h.blockSize(timeSize) > in.left()) return std::nullopt;

    ZoneDescription zone;
    zone.transitions_.reserve(h.timeCount);
    for (std::uint64_t i = 0; i < h.timeCount; ++i) {
        std::uint64_t raw = 0;
        in.big(timeSize, raw);
        const std::int64_t at =
            timeSize == 4 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)) : static_cast<std::int64_t>(raw);
        if (!zone.transitions_.empty() && at <= zone.transitions_.back()) return std::nullopt;
        zone.transitions_.push_back(at);
    }
    zone.transitionTypes_.reserve(h.timeCount);
    for (std::uint64_t i = 0; i < h.timeCount; ++i) {
        std::uint64_t type = 0;
        in.big(1, type);
        if (type >= h.typeCount) return std::nullopt;
        zone.transitionTypes_.push_back(static_cast<std::uint8_t>(type));
    }
    zone.typeOffsets_.reserve(h.typeCount);
    for (std::uint64_t i = 0; i < h.typeCount; ++i) {
        std::uint64_t offset = 0, isDst = 0, abbreviation = 0;
        in.big(4, offset);
        in.big(1, isDst);
        in.big(1, abbreviation);
        const auto utcOffset = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
        // Offsets beyond a day either way are not a zone's.
        if (utcOffset <= -kDay || utcOffset >= kDay || isDst > 1 || abbreviation >= h.charCount) return std::nullopt;
        zone.typeOffsets_.push_back(utcOffset);
    }
    // Abbreviations, leap seconds and the standard/UT indicators say nothing
    // about the offset. Leap-second data ("right/" zones) is read as it is:
    // its transition times count the inserted seconds, which moves each
    // change by at most the total of leap seconds.
    in.skip(h.charCount + h.leapCount * (static_cast<std::uint64_t>(timeSize) + 4) + h.isStdCount + h.isUtCount);

    if (timeSize == 8) {
        // The footer: the rule for the moments past the last transition. A
        // description without one, or with a rule that cannot be read, keeps
        // the last transition's offset there.
        std::string_view footer;
        if (in.left() >= 2 && in.view(in.left(), footer) && footer.front() == '\n') {
            const std::size_t close = footer.find('\n', 1);
            if (close != std::string_view::npos) {
                const std::string_view text = footer.substr(1, close - 1);
                if (!text.empty()) zone.rule_ = ZoneRule::parse(text);
            }
        }
    }
    return zone;
}

std::int32_t ZoneDescription::utcOffsetAt(std::int64_t secondsSince1970) const noexcept {
    if (transitions_.empty()) return rule_ ? rule_->utcOffsetAt(secondsSince1970) : typeOffsets_.front();
    // Before the first transition: the first type.
    if (secondsSince1970 < transitions_.front()) return typeOffsets_.front();
    if (rule_ && secondsSince1970 >= transitions_.back()) return rule_->utcOffsetAt(secondsSince1970);
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), secondsSince1970);
    const auto index = static_cast<std::size_t>(after - transitions_.begin()) - 1;
    return typeOffsets_[transitionTypes_[index]];
}

namespace {

// Zone descriptions are a few kilobytes; anything far larger is not one.
constexpr std::uint64_t kMaxDescriptionSize = 1 << 20;

std::optional<std::string> readDescriptionFile(const std::string& path) {
    // Non-blocking, so that a FIFO in its place cannot hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxDescriptionSize) {
        std::string bytes;
        char buffer[8192];
        bool failed = false;
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > kMaxDescriptionSize) {
                failed = true;  // grew while being read
                break;
            }
        }
        if (!failed) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// Each description once per process; one that is missing or damaged is
// remembered as such (UTC). The cache is bounded: past its size, further
// zones are read at every call.
constexpr std::size_t kMaxCachedZones = 4096;

std::shared_ptr<const ZoneDescription> loadZone(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ZoneDescription>, std::less<>> cache;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = cache.find(path); it != cache.end()) return it->second;
    }
    std::shared_ptr<const ZoneDescription> zone;
    if (const std::optional<std::string> bytes = readDescriptionFile(path)) {
        if (std::optional<ZoneDescription> parsed = ZoneDescription::parse(*bytes)) {
            zone = std::make_shared<const ZoneDescription>(std::move(*parsed));
        }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() < kMaxCachedZones) cache.emplace(path, zone);
    return zone;
}

}  // namespace

ZoneTime zoneTime(std::int64_t secondsSince1970, std::string_view zone, std::string_view zoneDirectory) {
    std::int32_t offset = 0;
    if (isZoneName(zone)) {
        std::string path(zoneDirectory);
        path += '/';
        path += zone;
        if (const std::shared_ptr<const ZoneDescription> loaded = loadZone(path)) {
            offset = loaded->utcOffsetAt(secondsSince1970);
        }
    }
    // The wall clock: the day and the second of the day, moved by the offset
    // without leaving the 64-bit range.
    std::int64_t days = floorDiv(secondsSince1970, kDay);
    std::int64_t second = floorMod(secondsSince1970, kDay) + offset;
    days += floorDiv(second, kDay);
    second = floorMod(second, kDay);
    const pv::CivilDate date = pv::civilFromDays(days);
    ZoneTime t;
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
    t.hour = static_cast<unsigned>(second / 3600);
    t.minute = static_cast<unsigned>(second / 60 % 60);
    t.second = static_cast<unsigned>(second % 60);
    t.utcOffset = offset;
    return t;
}

}  // namespace platform
