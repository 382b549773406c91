#include "nandinfo/logs/log_date_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/time_zones.hpp"

namespace nandinfo {

std::string NLWDateText(double secondsSince1970, std::string_view timeZone) {
    // Far enough for any calendar year an int holds.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 6.7e16) return {};
    const auto whole = static_cast<std::int64_t>(std::floor(secondsSince1970));
    const platform::ZoneTime local = platform::zoneTime(whole, timeZone);
    // "yyyy" is the year of the era: 1 BC is year 1, not 0.
    long long year = static_cast<long long>(local.year);
    if (year < 1) year = 1 - year;
    const long offset = local.utcOffset;
    const long magnitude = std::labs(offset);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u %c%02ld%02ld", year, local.month,
                          local.day, local.hour, local.minute, local.second, offset < 0 ? '-' : '+', magnitude / 3600,
                          magnitude / 60 % 60);
    // "Z" carries seconds only for the old zones whose offset had them.
    if (n > 0 && magnitude % 60 != 0 && static_cast<std::size_t>(n) + 3 <= sizeof text) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02ld", magnitude % 60);
    }
    if (n <= 0) return {};
    return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

}  // namespace nandinfo
