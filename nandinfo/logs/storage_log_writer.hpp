// The storage text log: a short report of storage figures handed to the
// crash-report support service as a log for submission named "StorageStatus",
// at most once per seven days per preferences domain of the calling process.
#pragma once

#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// The calling process's preferences key holding the date of the last report.
inline constexpr std::string_view kNLWLastLoggedAtKey = "SSLastLoggedAt";
// Seconds a report holds back the next one (7 days).
inline constexpr double kNLWRateLimitSeconds = 604800.0;
inline constexpr std::string_view kNLWLogName = "StorageStatus";

// Writes the report of `figures` (a dictionary; none writes nothing) as a log
// of `logType`, unless the last report is less than seven days old, in which
// case the skipped line goes to the system log and nothing changes.
void NLW_WriteLog(std::string_view logType, const pv::Value& figures);

// A new string: the device's "InverseDeviceID" answer, or "error".
pv::Value GetCrashReporterKey();

}  // namespace nandinfo
