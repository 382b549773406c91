#include "nandinfo/logs/storage_log_writer.hpp"

#include <string>

#include "nandinfo/logs/log_date_text.hpp"
#include "nandinfo/logs/storage_log_entries.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"
#include "pv/format.hpp"

namespace nandinfo {

namespace {

constexpr std::string_view kEntryLineFormat = "%@ %@[%d]: %@\n";
constexpr std::string_view kReportFormat =
    "System ID: %@\nHardware Model: %@\nOS Version: %@\nDate: %@\nIncident ID: %@\nCrashReporter Key: %@\n\n%@";

}  // namespace

pv::Value GetCrashReporterKey() {
    const pv::Value key = platform::answers().copyAnswer("InverseDeviceID");
    if (key.isString()) return pv::String(pv::format("%@", key));
    return pv::String("error");
}

void NLW_WriteLog(std::string_view logType, const pv::Value& figures) {
    platform::Preferences& preferences = platform::preferences();
    const std::string domain = preferences.currentApplicationDomain();
    const double now = platform::clock().now();
    // Several processes may write at once: the check below and the stamp at
    // the end are one step for all of them, or each would see last week's
    // stamp and write a report of its own.
    const auto held = preferences.lockDomain(domain);

    // The difference is signed: a stored date ahead of the clock (the clock
    // was set back) holds reports back until seven days after that date.
    const pv::Value lastLoggedAt = preferences.copyValue(kNLWLastLoggedAtKey, domain);
    if (lastLoggedAt.isDate() && now - lastLoggedAt.dateSeconds() < kNLWRateLimitSeconds) {
        platform::sysLog(platform::SysLevel::Notice, "NANDLogWriter:Last written at %@ current %@ :skipped",
                         lastLoggedAt, pv::Date(now));
        return;
    }
    // Something that is not a dictionary has no figures either.
    if (!figures.isDictionary()) return;

    // One date text, used in the header and in the entry line alike.
    const pv::Value dateText = pv::String(NLWDateText(now, platform::clock().timeZone()));
    platform::ProcessInfo& process = platform::processInfo();
    const std::string entries = NLWEntriesText(figures);
    const std::string entryLine = pv::format(kEntryLineFormat, dateText, std::string_view(process.processName()),
                                             process.processIdentifier(), std::string_view(entries));

    platform::CrashReporter& crashReporter = platform::crashReporter();
    const pv::Value systemID = crashReporter.copySystemIdentifier(0);
    const pv::Value hardwareModel = crashReporter.copyHardwareModel();
    const pv::Value osVersion = crashReporter.copyOSVersion();
    const pv::Value incidentID = crashReporter.copyNewIncidentIdentifier();
    const pv::Value crashReporterKey = GetCrashReporterKey();
    const std::string report = pv::format(kReportFormat, systemID, hardwareModel, osVersion, dateText, incidentID,
                                          crashReporterKey, std::string_view(entryLine));

    // The service's answer changes nothing: a report it could not keep still
    // counts as this week's.
    crashReporter.writeLogForSubmission(logType, kNLWLogName, pv::Value(),
                                        [&report](platform::SubmissionLogFile& file) { file.write(report); });

    preferences.setValue(kNLWLastLoggedAtKey, pv::Date(now), domain);
    preferences.synchronize(domain);
}

}  // namespace nandinfo
