// The machine's own clock, boot time and local time zone. A device that fixes
// none of them answers from here, and so does a platform without a clock.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace platform {

double machineNow();
double machineBootTime();       // "btime" of /proc/stat, else now minus the boot clock
std::string machineTimeZone();  // $TZ, /etc/timezone, the /etc/localtime link, else "UTC"
// The zone a value of $TZ names: ":Europe/Berlin" and
// ":/usr/share/zoneinfo/Europe/Berlin" are "Europe/Berlin"; "" when it names none.
std::string zoneNameFromTZ(std::string_view value);

class MachineClock final : public Clock {
public:
    double now() override { return machineNow(); }
    double bootTime() override { return machineBootTime(); }
    std::string timeZone() override { return machineTimeZone(); }
};

}  // namespace platform
