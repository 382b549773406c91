// The storage text log's date: the pattern "yyyy-MM-dd HH:mm:ss Z" in the
// fixed locale "en_US_POSIX", in the device's time zone:
//
//     2026-12-20 13:00:00 +0100
//
// The zone's offset comes from the system zone database through the
// platform's zone helper (platform/time_zones.hpp), which sets nothing
// process-wide. A zone name that is not a plain relative name of that
// database, or one the database does not know, is taken as UTC.
#pragma once

#include <string>
#include <string_view>

namespace nandinfo {

// "" for a time that is not finite or lies past the years an int holds.
std::string NLWDateText(double secondsSince1970, std::string_view timeZone);

}  // namespace nandinfo
