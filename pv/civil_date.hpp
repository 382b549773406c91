// Proleptic Gregorian calendar arithmetic on day numbers (days since
// 1970-01-01), valid far beyond the years the C library handles: the one
// calendar that ISO dates and the simulated device's time zones share.
#pragma once

#include <cstdint>

namespace pv {

struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
};

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept;
CivilDate civilFromDays(std::int64_t days) noexcept;
bool isLeapYear(std::int64_t year) noexcept;

}  // namespace pv
