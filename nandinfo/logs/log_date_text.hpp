// The storage text log's date: the pattern "yyyy-MM-dd HH:mm:ss Z" in the
// fixed locale "en_US_POSIX", in the device's time zone:
//
//     2026-12-20 13:00:00 +0100
//
// The zone's offset comes from the C library's zone database (TZ set to the
// zone's name for one localtime_r call, under a process-wide lock, then put
// back). A zone name that is not a plain relative name of that database, or
// one the database does not know, is taken as UTC. Other threads that convert
// local times without this lock may see the device's zone during that call;
// the library is driven by one thread at a time, so none does.
#pragma once

#include <string>
#include <string_view>

namespace nandinfo {

// "" for a time that is not finite or lies beyond what the C library converts.
std::string NLWDateText(double secondsSince1970, std::string_view timeZone);

}  // namespace nandinfo
