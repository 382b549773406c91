/*
 * Turns a time in seconds into a type 0 date text with the zone's offset. The zone is read from
 * the clock when a formatter is asked for and kept as a copy, so a later zone change affects only
 * new formatters.
 */
#include "platform/sim/sim_date_formatter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/time_zones.hpp"

namespace sim {
namespace {

class Type0Formatter final : public platform::DateFormatter {
public:
    explicit Type0Formatter(std::string zone) : zone_(std::move(zone)) {}
    std::string stringFromDate(double secondsSince1970) override { return formatDateType0(secondsSince1970, zone_); }

private:
    std::string zone_;
};

}  // namespace

std::string formatDateType0(double secondsSince1970, std::string_view zone) {
    // This must come before the cast below, since casting NaN or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 3.2e13) return {};
    const auto utc = static_cast<std::int64_t>(std::floor(secondsSince1970));
    const platform::ZoneTime local = platform::zoneTime(utc, zone);
    const std::int32_t offset = local.utcOffset;
    // The sign is printed apart from the digits, because -1800 / 3600 is 0 and would lose it;
    // -1800 gives "-0030".
    const std::int32_t magnitude = std::abs(offset);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s%04lld-%02u-%02u %02u:%02u:%02u %c%02d%02d", local.year < 0 ? "-" : "",
                          static_cast<long long>(std::llabs(local.year)), local.month, local.day, local.hour,
                          local.minute, local.second, offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    // An offset of 1172 seconds prints "+0019", then "32".
    if (n > 0 && magnitude % 60 != 0 && static_cast<std::size_t>(n) + 2 < sizeof text) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02d", magnitude % 60);
    }
    return n > 0 ? std::string(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))) : std::string();
}

std::shared_ptr<platform::DateFormatter> SimSharedDateFormatter::formatterWithType(int type) {
    if (type != 0) return nullptr;
    return std::make_shared<Type0Formatter>(clock_.timeZone());
}

}  // namespace sim
