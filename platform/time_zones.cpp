#include "platform/time_zones.hpp"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <chrono>
#include <string>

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

ZoneTime zoneTime(std::int64_t secondsSince1970, std::string_view zone, std::string_view zoneDirectory) {
    cctz::time_zone tz = cctz::utc_time_zone();
    if (isZoneName(zone)) {
        // A whole path: the library looks it up as it is, never through TZDIR.
        std::string path(zoneDirectory);
        path += '/';
        path += zone;
        cctz::time_zone loaded;
        if (cctz::load_time_zone(path, &loaded)) tz = loaded;
    }
    using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;
    const cctz::time_zone::absolute_lookup local = tz.lookup(Seconds(std::chrono::seconds(secondsSince1970)));
    ZoneTime t;
    t.year = local.cs.year();
    t.month = static_cast<unsigned>(local.cs.month());
    t.day = static_cast<unsigned>(local.cs.day());
    t.hour = static_cast<unsigned>(local.cs.hour());
    t.minute = static_cast<unsigned>(local.cs.minute());
    t.second = static_cast<unsigned>(local.cs.second());
    t.utcOffset = local.offset;
    return t;
}

}  // namespace platform
