// The daily sampling rule: which of the two consumers receives today's full
// flash data. A device alternates daily, in a phase set by its current boot.
#include <array>
#include <cmath>

#include "nandinfo/analytics/options.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

constexpr double kSecondsPerDay = 86400;

// Only digits and upper-case hexadecimal letters have their value; the boot
// identifier is upper-case text, so anything else counts as 10.
int phaseOf(char first) {
    if (first >= '0' && first <= '9') return first - '0';
    if (first >= 'A' && first <= 'F') return first - 'A' + 10;
    return 10;
}

// Whole days since 1970, truncated toward zero. A time that no day number
// can hold (the clock is the device's, not ours to trust) counts as day 0.
std::int64_t dayNumber(double secondsSince1970) {
    const double day = std::trunc(secondsSince1970 / kSecondsPerDay);
    if (!std::isfinite(day) || std::fabs(day) > 1e15) return 0;
    return static_cast<std::int64_t>(day);
}

}  // namespace

bool isAnalyticsDay(std::string_view bootSessionUUID, double secondsSince1970) {
    const char first = bootSessionUUID.empty() ? '\0' : bootSessionUUID.front();
    return (dayNumber(secondsSince1970) + phaseOf(first)) % 2 == 0;
}

bool isAnalyticsDay() {
    // Zero-filled, so an empty value reads as a first character of 0.
    std::array<std::uint8_t, kBootSessionUUIDBufferSize> buffer{};
    std::size_t length = buffer.size();
    if (!platform::kernelSettings().readByName(kBootSessionUUIDSetting, buffer, length)) return false;
    const char first = static_cast<char>(buffer[0]);
    return isAnalyticsDay(std::string_view(&first, 1), platform::clock().now());
}

}  // namespace nandinfo
