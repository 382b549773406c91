// Local times from the system's zone database (the compiled zone descriptions
// under /usr/share/zoneinfo, in the TZif format): each zone's listed
// transitions, and past the last one the rule of the description's footer.
// Nothing here touches process-wide settings (no TZ, no tzset), so any thread
// may ask at any time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kSystemZoneDirectory = "/usr/share/zoneinfo";

// A moment as the wall clock of a zone shows it.
struct ZoneTime {
    std::int64_t year = 1970;  // astronomical: 0 is 1 BC
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int32_t utcOffset = 0;  // seconds east of UTC
};

// A name the database resolves below its own directory ("Europe/Berlin"):
// relative, of plain steps, none of them empty, "." or "..".
bool isZoneName(std::string_view zone) noexcept;

// The wall-clock time of a moment in the named zone of `zoneDirectory`. A name
// that is not a plain zone name, or one the directory does not describe, is
// taken as UTC. Each description is read once per process.
ZoneTime zoneTime(std::int64_t secondsSince1970, std::string_view zone,
                  std::string_view zoneDirectory = kSystemZoneDirectory);

// The rule of a description's footer (a POSIX TZ string such as
// "CET-1CEST,M3.5.0,M10.5.0/3"): standard time, and daylight time between
// two dates of every year.
struct ZoneRule {
    struct Date {
        enum class Kind : std::uint8_t { julianNoLeap, dayOfYear, monthWeekDay };
        Kind kind = Kind::monthWeekDay;
        std::uint16_t day = 0;  // Jn: 1..365; n: 0..365; Mm.w.d: the weekday, 0 (Sunday)..6
        std::uint8_t week = 1, month = 1;
        std::int32_t time = 7200;  // local seconds after midnight, -167 h..167 h
    };
    std::int32_t standardOffset = 0;  // seconds east of UTC
    bool hasDaylight = false;
    std::int32_t daylightOffset = 0;
    Date start, end;  // start in standard time, end in daylight time

    // nullopt when the text is not such a rule.
    static std::optional<ZoneRule> parse(std::string_view text) noexcept;
    std::int32_t utcOffsetAt(std::int64_t secondsSince1970) const noexcept;
};

// One compiled zone description, read from its bytes. The bytes are untrusted:
// anything that is not a whole, consistent description is refused.
class ZoneDescription {
public:
    static std::optional<ZoneDescription> parse(std::string_view bytes);
    std::int32_t utcOffsetAt(std::int64_t secondsSince1970) const noexcept;

private:
    std::vector<std::int64_t> transitions_;  // strictly ascending
    std::vector<std::uint8_t> transitionTypes_;
    std::vector<std::int32_t> typeOffsets_;  // never empty
    std::optional<ZoneRule> rule_;
};

}  // namespace platform
