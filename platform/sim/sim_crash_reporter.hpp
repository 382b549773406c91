// Crash-report support of the simulated device, from the profile's
// "crashReporter" member: {"systemID": TEXT, "hardwareModel": TEXT,
// "osVersion": TEXT, "submissionAllowed": BOOL}, each optional. Without the
// member the device has no such service: every call fails as the stand-in's do.
//
// - Submission is allowed only when "submissionAllowed" is true. The setting
//   governs sending logs off the device, not keeping them: records and logs
//   are stored whatever it says.
// - The identifiers are the member's texts (none when absent); system
//   identifier kind 0 is "systemID", any other kind has none. Every incident
//   identifier is a new random UUID in upper-case text.
// - Each structured-data record is appended to
//   STATE/crashreporter/structured.jsonl as one line
//   {"type": N, "record": {...}}, the record in typed JSON.
// - Each log for submission becomes one file in STATE/crashreporter/submissions/
//   named TYPE_NAME_STAMP_N.log: the log type and name with every character
//   outside [A-Za-z0-9._-] turned into '_' (so no name can pick a path), the
//   device clock's UTC time as YYYYMMDDTHHMMSSZ, and the first sequence number
//   N from 1 that is not taken, so no log ever replaces another. The writer's
//   bytes are collected first and the file appears whole or not at all; the
//   hidden temporary files (".submission-XXXXXX") of a writer that was
//   killed are removed by the next one once they are a minute old.
// - Records are appended whole or not at all, no link below the state
//   directory is followed, and whatever could not be written is noted in the
//   device's write failures.
//
// Fault points: "crashReporter.copySystemIdentifier", ".copyHardwareModel",
// ".copyOSVersion", ".copyNewIncidentIdentifier", ".writeStructuredData" and
// ".writeLogForSubmission" (the writer is then not called).
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/crash_reporter.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/write_failures.hpp"
#include "pv/value.hpp"

namespace sim {

class SimCrashReporter final : public platform::CrashReporter {
public:
    // `member` gives the current "crashReporter" member, or none; records and
    // logs go under `stateDir`/crashreporter (nowhere when it is empty).
    SimCrashReporter(FaultInjector& faults, WriteFailures& failures, platform::Clock& clock,
                     std::function<pv::Value()> member, std::filesystem::path stateDir);

    bool isDiagnosticSubmissionAllowed() override;
    pv::Value copySystemIdentifier(int kind) override;
    pv::Value copyHardwareModel() override;
    pv::Value copyOSVersion() override;
    pv::Value copyNewIncidentIdentifier() override;
    bool writeStructuredData(std::uint32_t recordType, const pv::Value& record) override;
    bool writeLogForSubmission(std::string_view logType, std::string_view logName, const pv::Value& options,
                               const platform::SubmissionLogWriter& writer) override;

    std::filesystem::path structuredLogPath() const;
    std::filesystem::path submissionsDirectory() const;

private:
    pv::Value member() const { return member_ ? member_() : pv::Value(); }
    pv::Value memberText(std::string_view key, std::string_view faultPoint);

    FaultInjector& faults_;
    WriteFailures& failures_;
    platform::Clock& clock_;
    std::function<pv::Value()> member_;
    std::string stateDir_;
    std::filesystem::path directory_;  // STATE/crashreporter, or empty
    std::mutex mutex_;
};

// The part of a submission file name taken from a log type or name: at most
// 64 characters, each outside [A-Za-z0-9._-] replaced by '_'.
std::string submissionNamePart(std::string_view text);

}  // namespace sim
