// UTC offsets of a time zone, read from its compiled description (the TZif
// files of the system's zone directory, RFC 8536): the listed transitions,
// and after the last one the POSIX rule of the file's footer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

// A POSIX time-zone rule ("CET-1CEST,M3.5.0,M10.5.0/3"). Offsets are in
// seconds east of UTC.
struct PosixZoneRule {
    struct Change {
        char form = 'M';  // 'J': day 1..365 without Feb 29; 'D': day 0..365; 'M': month.week.weekday
        int day = 0;      // J and D forms
        int month = 0, week = 0, weekday = 0;
        std::int32_t time = 7200;  // local seconds after midnight, may be negative or past a day
    };
    std::int32_t standardOffset = 0;
    bool hasDaylightTime = false;
    std::int32_t daylightOffset = 0;
    Change start, end;

    // Nothing when the text is not a rule.
    static std::optional<PosixZoneRule> parse(std::string_view text);
    std::int32_t utcOffset(std::int64_t secondsSince1970) const;
};

class ZoneRules {
public:
    // Nothing when the bytes are not a well-formed description.
    static std::optional<ZoneRules> parse(std::span<const std::uint8_t> bytes);
    std::int32_t utcOffset(std::int64_t secondsSince1970) const;

private:
    std::vector<std::int64_t> transitions_;  // ascending
    std::vector<std::uint8_t> typeAfter_;    // local time type from each transition on
    std::vector<std::int32_t> typeOffsets_;  // at least one
    std::optional<PosixZoneRule> footer_;
};

// The offset of the named zone ("Europe/Berlin") at a moment; 0 when the zone
// is unknown or its description cannot be read. Each zone is read once per
// process.
std::int32_t utcOffsetOfZone(std::string_view zone, std::int64_t secondsSince1970);

}  // namespace sim
