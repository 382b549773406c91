// Wall clock, boot time and local time zone.
#pragma once

#include <string>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01T00:00:00Z.
    virtual double now() = 0;
    virtual double bootTime() = 0;
    // IANA name of the local time zone ("Europe/Berlin"); "UTC" when unknown.
    virtual std::string timeZone() = 0;
};

}  // namespace platform
