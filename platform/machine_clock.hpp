// The machine's own clock, boot time and local time zone. A device that fixes
// none of them answers from here, and so does a platform without a clock.
#pragma once

#include <string>

#include "platform/clock.hpp"

namespace platform {

double machineNow();
double machineBootTime();       // "btime" of /proc/stat, else now minus the boot clock
std::string machineTimeZone();  // $TZ, /etc/timezone, the /etc/localtime link, else "UTC"

class MachineClock final : public Clock {
public:
    double now() override { return machineNow(); }
    double bootTime() override { return machineBootTime(); }
    std::string timeZone() override { return machineTimeZone(); }
};

}  // namespace platform
