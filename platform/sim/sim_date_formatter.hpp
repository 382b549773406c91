// The shared date formatter of the simulated device. It has one layout, type
// 0, in the device clock's time zone:
//
//     2026-12-20 13:00:00 +0100
//
// year-month-day, 24-hour time, then the zone's offset from UTC as +HHMM or
// -HHMM (with two more digits of seconds in the rare zones whose offset is not
// whole minutes). Fractions of a second are dropped (toward the past). A date
// that is not a finite time within a million years of 1970 formats as "".
// Offsets come from the system zone database (platform/time_zones.hpp); an
// unknown zone is taken as UTC.
#pragma once

#include "platform/clock.hpp"
#include "platform/date_formatter.hpp"

namespace sim {

class SimSharedDateFormatter final : public platform::SharedDateFormatter {
public:
    explicit SimSharedDateFormatter(platform::Clock& clock) : clock_(clock) {}

    // The formatter uses the zone the clock names at this call.
    std::shared_ptr<platform::DateFormatter> formatterWithType(int type) override;

private:
    platform::Clock& clock_;
};

// Layout type 0 for a zone.
std::string formatDateType0(double secondsSince1970, std::string_view zone);

}  // namespace sim
