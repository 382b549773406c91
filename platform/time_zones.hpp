// Local times from the system's zone database (the compiled zone descriptions
// under /usr/share/zoneinfo), read by CCTZ: each zone's transitions, and past
// the last one the rule of the description's footer. Nothing here touches
// process-wide settings (no TZ, no tzset), so any thread may ask at any time.
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace platform
