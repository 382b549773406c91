/*
 * Finds the UTC offset of a named zone at a moment. The name is checked, the zone's file is read
 * and parsed into a transition table plus an optional footer rule, and the result is cached for
 * the process under one lock. A lookup searches the table, and the footer rule takes over from the
 * last transition on. Parsing does all the range and order checks, so that lookups can index
 * without checking again.
 */
#include "platform/sim/zone_rules.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/sim/file_io.hpp"
#include "pv/civil_date.hpp"

namespace sim {

namespace {

// Rounds down where plain division rounds toward zero: -1 / 86400 is 0, but the second before 1970
// belongs to day -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// ---------------------------------------------------------------------------
// POSIX rule text.

class RuleReader {
public:
    // Only a view is kept, so the text must outlive the reader. A method that fails may already
    // have consumed characters; callers give up instead of trying another form.
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool atEnd() const noexcept { return pos_ >= text_.size(); }
    char peek() const noexcept { return atEnd() ? '\0' : text_[pos_]; }
    bool take(char c) noexcept {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // "CET" (three or more letters) or "<+0330>".
    bool name() noexcept {
        if (take('<')) {
            // At least three characters must stand between the brackets; which ones is not
            // checked.
            const std::size_t close = text_.find('>', pos_);
            if (close == std::string_view::npos || close - pos_ < 3) return false;
            pos_ = close + 1;
            return true;
        }
        std::size_t n = 0;
        while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z'))) ++pos_, ++n;
        return n >= 3;
    }

    // Testing the limit after each digit also keeps v from overflowing on a long run of digits. On
    // failure out is left as it was.
    bool number(int maxValue, int& out) noexcept {
        if (atEnd() || peek() < '0' || peek() > '9') return false;
        int v = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            v = v * 10 + (peek() - '0');
            if (v > maxValue) return false;
            ++pos_;
        }
        out = v;
        return true;
    }

    // [+-]hh[:mm[:ss]], hours up to 167 (RFC 8536 extension).
    bool duration(std::int32_t& out) noexcept {
        int sign = 1;
        if (take('-'))
            sign = -1;
        else
            take('+');
        int h = 0, m = 0, s = 0;
        if (!number(167, h)) return false;
        if (take(':')) {
            if (!number(59, m)) return false;
            if (take(':') && !number(59, s)) return false;
        }
        // The sign covers the whole duration: "-3:30" is -(10800 + 1800) = -12600, not -10800 +
        // 1800.
        out = sign * (h * 3600 + m * 60 + s);
        return true;
    }

    // The prefix picks the form: J, M, or a bare number for D, which alone may be day 0. Without
    // "/time" the change happens at 02:00 local time.
    bool change(PosixZoneRule::Change& c) noexcept {
        if (take('J')) {
            c.form = 'J';
            if (!number(365, c.day) || c.day < 1) return false;
        } else if (take('M')) {
            c.form = 'M';
            if (!number(12, c.month) || c.month < 1 || !take('.') || !number(5, c.week) || c.week < 1 || !take('.') ||
                !number(6, c.weekday)) {
                return false;
            }
        } else {
            c.form = 'D';
            if (!number(365, c.day)) return false;
        }
        c.time = 7200;
        if (take('/') && !duration(c.time)) return false;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The moment (UTC) a change happens in `year`, while `offsetBefore` is in force.
std::int64_t changeMoment(const PosixZoneRule::Change& c, std::int64_t year, std::int32_t offsetBefore) {
    std::int64_t day = pv::daysFromCivil(year, 1, 1);
    if (c.form == 'J') {
        // Day 60 is March 1 in this form whatever the year, so a leap year needs one day more from
        // there on; J59 stays February 28.
        day += c.day - 1 + ((pv::isLeapYear(year) && c.day >= 60) ? 1 : 0);
    } else if (c.form == 'D') {
        day += c.day;
    } else {
        static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const auto month = static_cast<unsigned>(c.month);
        const unsigned length = kMonthDays[month - 1] + ((month == 2 && pv::isLeapYear(year)) ? 1 : 0);
        const std::int64_t first = pv::daysFromCivil(year, month, 1);
        // The remainder may be as low as -6; 11 is Thursday's 4 plus a 7 that keeps the sum
        // positive. Day -1 gives 10 % 7 = 3, a Wednesday.
        const auto firstWeekday = static_cast<int>(((first % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
        // Week 5 means the last such weekday, so a day past the month's end steps back by weeks.
        // For M10.5.0 in 2024, October 1 is a Tuesday: 1 + 5 + 28 = 34, then 27.
        int dom = 1 + (c.weekday - firstWeekday + 7) % 7 + (c.week - 1) * 7;
        while (dom > static_cast<int>(length)) dom -= 7;
        day = first + dom - 1;
    }
    // The rule's time is local, so the offset in force before the change is subtracted: 02:00 at
    // +3600 is 01:00 UTC.
    return day * 86400 + c.time - offsetBefore;
}

// ---------------------------------------------------------------------------
// TZif bytes.

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t remaining() const noexcept { return bytes_.size() - pos_; }
    // The length is compared in 64 bits before the cast, so a huge count from a header is refused
    // and pos_ cannot pass the end.
    bool skip(std::uint64_t n) noexcept {
        if (n > remaining()) return false;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool u8(std::uint8_t& out) noexcept {
        if (remaining() < 1) return false;
        out = bytes_[pos_++];
        return true;
    }
    bool be32(std::uint32_t& out) noexcept {
        if (remaining() < 4) return false;
        // Big-endian: the first byte read ends up highest.
        out = 0;
        for (int i = 0; i < 4; ++i) out = (out << 8) | bytes_[pos_++];
        return true;
    }
    bool be64(std::uint64_t& out) noexcept {
        if (remaining() < 8) return false;
        out = 0;
        for (int i = 0; i < 8; ++i) out = (out << 8) | bytes_[pos_++];
        return true;
    }
    std::string_view rest() const noexcept {
        return {reinterpret_cast<const char*>(bytes_.data()) + pos_, bytes_.size() - pos_};
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

struct Header {
    char version = 0;
    std::uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;
};

bool readHeader(ByteReader& in, Header& h) {
    std::uint8_t magic[4] = {};
    for (std::uint8_t& b : magic) {
        if (!in.u8(b)) return false;
    }
    if (magic[0] != 'T' || magic[1] != 'Z' || magic[2] != 'i' || magic[3] != 'f') return false;
    std::uint8_t version = 0;
    // The 15 bytes after the version are reserved and carry nothing used here.
    if (!in.u8(version) || !in.skip(15)) return false;
    h.version = static_cast<char>(version);
    // The counts must be read in this order, as they lie in the file. Zero types is refused,
    // because a lookup before the first transition needs type 0.
    return in.be32(h.isutcnt) && in.be32(h.isstdcnt) && in.be32(h.leapcnt) && in.be32(h.timecnt) &&
           in.be32(h.typecnt) && in.be32(h.charcnt) && h.typecnt != 0;
}

// Bytes of the data block after a header, summed in 64 bits so that large 32-bit counts cannot
// wrap. With 8-byte times, 2 transitions, 2 types and 8 name characters: 16 + 2 + 12 + 8 = 38.
std::uint64_t dataSize(const Header& h, std::uint64_t timeSize) {
    return std::uint64_t{h.timecnt} * timeSize + h.timecnt + std::uint64_t{h.typecnt} * 6 + h.charcnt +
           std::uint64_t{h.leapcnt} * (timeSize + 4) + h.isstdcnt + h.isutcnt;
}

// The largest offset any zone has used is under a day; anything past that is
// a damaged file.
constexpr std::int32_t kMaxOffset = 26 * 3600;

}  // namespace

std::optional<PosixZoneRule> PosixZoneRule::parse(std::string_view text) {
    RuleReader in(text);
    PosixZoneRule rule;
    std::int32_t west = 0;
    if (!in.name() || !in.duration(west)) return std::nullopt;
    // Rule text counts westward as positive, hence the negation: "CET-1" reads as -3600 and is
    // stored as +3600.
    rule.standardOffset = -west;
    if (in.atEnd()) return rule;
    if (!in.name()) return std::nullopt;
    rule.hasDaylightTime = true;
    // Daylight time is one hour ahead unless the text gives its own offset.
    rule.daylightOffset = rule.standardOffset + 3600;
    if (!in.atEnd() && in.peek() != ',') {
        if (!in.duration(west)) return std::nullopt;
        rule.daylightOffset = -west;
    }
    if (in.atEnd()) {
        // No dates given: the customary United States rule.
        rule.start = {'M', 0, 3, 2, 0, 7200};
        rule.end = {'M', 0, 11, 1, 0, 7200};
        return rule;
    }
    // Both changes are required once a comma appears, and leftover text refuses the whole rule.
    if (!in.take(',') || !in.change(rule.start) || !in.take(',') || !in.change(rule.end) || !in.atEnd()) {
        return std::nullopt;
    }
    return rule;
}

std::int32_t PosixZoneRule::utcOffset(std::int64_t secondsSince1970) const {
    // Past a million years the calendar arithmetic below could overflow; no
    // rule is meant for such dates anyway.
    if (!hasDaylightTime || secondsSince1970 > 3.2e13 || secondsSince1970 < -3.2e13) return standardOffset;
    // The year is taken in standard local time: at +3600, 23:30 UTC on December 31 already uses
    // the next year's changes.
    const std::int64_t year = pv::civilFromDays(floorDiv(secondsSince1970 + standardOffset, 86400)).year;
    const std::int64_t start = changeMoment(this->start, year, standardOffset);
    // Daylight time is in force until the end change, so its local time is converted with the
    // daylight offset.
    const std::int64_t finish = changeMoment(this->end, year, daylightOffset);
    // If the start comes later in the year than the end, as in the southern hemisphere, daylight
    // time spans New Year and is everything outside the stretch from finish to start.
    const bool daylight = start < finish ? (secondsSince1970 >= start && secondsSince1970 < finish)
                                         : !(secondsSince1970 >= finish && secondsSince1970 < start);
    return daylight ? daylightOffset : standardOffset;
}

std::optional<ZoneRules> ZoneRules::parse(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    Header h;
    if (!readHeader(in, h)) return std::nullopt;
    std::uint64_t timeSize = 4;
    // The first header's counts must size the skip before the second header overwrites h; the
    // left-to-right order of the condition ensures that.
    if (h.version >= '2') {
        // The 64-bit block after the 32-bit one is the complete description.
        if (!in.skip(dataSize(h, 4)) || !readHeader(in, h)) return std::nullopt;
        timeSize = 8;
    }
    // This one check covers the whole block, so the reads below cannot run short and their results
    // are ignored. It also bounds the reserved memory by the input's size.
    if (dataSize(h, timeSize) > in.remaining()) return std::nullopt;

    ZoneRules rules;
    rules.transitions_.reserve(h.timecnt);
    for (std::uint32_t i = 0; i < h.timecnt; ++i) {
        std::int64_t t = 0;
        if (timeSize == 8) {
            std::uint64_t v = 0;
            in.be64(v);
            t = static_cast<std::int64_t>(v);
        } else {
            std::uint32_t v = 0;
            in.be32(v);
            // Going through the signed 32-bit type keeps times before 1970 negative: 0xFFFFFFFF
            // becomes -1, not 4294967295.
            t = static_cast<std::int32_t>(v);
        }
        // The binary search in utcOffset needs ascending times; a repeated time is refused too.
        if (!rules.transitions_.empty() && t <= rules.transitions_.back()) return std::nullopt;
        rules.transitions_.push_back(t);
    }
    rules.typeAfter_.resize(h.timecnt);
    for (std::uint8_t& type : rules.typeAfter_) {
        in.u8(type);
        // Checked here because utcOffset uses the type as an index without looking again.
        if (type >= h.typecnt) return std::nullopt;
    }
    rules.typeOffsets_.reserve(h.typecnt);
    for (std::uint32_t i = 0; i < h.typecnt; ++i) {
        std::uint32_t raw = 0;
        in.be32(raw);
        const auto offset = static_cast<std::int32_t>(raw);
        if (offset < -kMaxOffset || offset > kMaxOffset) return std::nullopt;
        rules.typeOffsets_.push_back(offset);
        in.skip(2);  // is-daylight flag, designation index
    }
    // Steps over the names, leap seconds and indicators, so that the reader stands at the footer.
    // The subtracted part is contained in dataSize, so the difference cannot go below zero.
    in.skip(dataSize(h, timeSize) - (std::uint64_t{h.timecnt} * (timeSize + 1) + std::uint64_t{h.typecnt} * 6));

    if (timeSize == 8) {
        // "\nRULE\n"; an empty rule means none.
        const std::string_view rest = in.rest();
        // A footer that is malformed or out of range is dropped without failing the parse; the
        // last transition's type then holds for all later moments.
        if (rest.size() >= 2 && rest.front() == '\n') {
            const std::size_t close = rest.find('\n', 1);
            if (close != std::string_view::npos && close > 1) {
                auto footer = PosixZoneRule::parse(rest.substr(1, close - 1));
                if (footer && footer->standardOffset >= -kMaxOffset && footer->standardOffset <= kMaxOffset &&
                    footer->daylightOffset >= -kMaxOffset && footer->daylightOffset <= kMaxOffset) {
                    rules.footer_ = footer;
                }
            }
        }
    }
    return rules;
}

std::int32_t ZoneRules::utcOffset(std::int64_t secondsSince1970) const {
    if (footer_ && (transitions_.empty() || secondsSince1970 >= transitions_.back())) {
        return footer_->utcOffset(secondsSince1970);
    }
    // Finds the first transition later than the moment, so the one before it is in force. With
    // transitions 100 and 200, moment 100 gives index 1 and uses typeAfter_[0].
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), secondsSince1970);
    // Before the first transition, or with none and no footer, the first type applies.
    if (after == transitions_.begin()) return typeOffsets_.front();
    return typeOffsets_[typeAfter_[static_cast<std::size_t>(after - transitions_.begin()) - 1]];
}

namespace {

// A name inside the zone directory: letters, digits and "_+-." in
// "/"-separated parts, none of them empty, "." or "..".
bool isZoneName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t partStart = 0;
    // Runs one step past the last character so that the final part is checked like the others:
    // "Europe/" fails on its empty last part.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<ZoneRules> readZone(std::string_view zone) {
    // Must come before the name is joined to the directory, since it keeps ".." and a leading
    // slash out of the path.
    if (!isZoneName(zone)) return std::nullopt;
    // Real descriptions are a few kilobytes.
    constexpr std::uint64_t kMaxSize = 1 << 20;
    std::string bytes, error;
    if (!readWholeFile("/usr/share/zoneinfo/" + std::string(zone), bytes, error, kMaxSize)) return std::nullopt;
    // The parsed rules hold copies of what they need, so the bytes may go when this returns.
    return ZoneRules::parse(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

std::int32_t utcOffsetOfZone(std::string_view zone, std::int64_t secondsSince1970) {
    static std::mutex mutex;
    // Failed reads are stored as well, so an unknown zone is not looked for again. The transparent
    // comparison lets find take the view without building a string.
    static std::map<std::string, std::optional<ZoneRules>, std::less<>> cache;
    // Held during the file read too: a second caller waits instead of reading the same zone twice.
    std::lock_guard lock(mutex);
    auto it = cache.find(zone);
    if (it == cache.end()) it = cache.emplace(std::string(zone), readZone(zone)).first;
    return it->second ? it->second->utcOffset(secondsSince1970) : 0;
}

}  // namespace sim
