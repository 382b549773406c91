// Wall clock, boot time and local time zone.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // What the current platform hands out when it lacks this service.
    static Clock& standIn();
    // Seconds since 1970-01-01T00:00:00Z.
    virtual double now() = 0;
    // The current date, or nothing when the clock cannot say (a device whose
    // clock has never been set). now() keeps answering a time either way.
    virtual std::optional<double> currentDate() { return now(); }
    virtual double bootTime() = 0;
    // IANA name of the local time zone ("Europe/Berlin"); "UTC" when unknown.
    virtual std::string timeZone() = 0;
};

// The earliest date the platform represents, 0001-01-01T00:00:00Z: what is
// shown where a date is needed but none is known.
constexpr double kDistantPast = -62135596800.0;

}  // namespace platform
