// The crash-report support service: the diagnostic-submission setting, the
// identifiers that report headers carry, the structured-data log and logs
// for submission.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "pv/value.hpp"

namespace platform {

// The writable file the service hands to a log's writer.
class SubmissionLogFile {
public:
    virtual ~SubmissionLogFile() = default;
    // Appends bytes to the log. False when they could not be taken.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    bool write(std::string_view text) {
        return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
};

// Called once with the log's file; the log holds what it wrote when it returns.
using SubmissionLogWriter = std::function<void(SubmissionLogFile&)>;

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // What the current platform hands out when it lacks this service.
    static CrashReporter& standIn();
    // Whether the user allows diagnostic logs to be submitted.
    virtual bool isDiagnosticSubmissionAllowed() = 0;

    // Header values, each a string owned by the caller, or none. `kind` 0 is
    // the system identifier that report headers carry.
    virtual pv::Value copySystemIdentifier(int kind) = 0;
    virtual pv::Value copyHardwareModel() = 0;
    virtual pv::Value copyOSVersion() = 0;
    // A fresh incident identifier (UUID text) at every call, or none.
    virtual pv::Value copyNewIncidentIdentifier() = 0;

    // Adds one record of `recordType` to the structured-data log. `record` is a
    // dictionary; the service keeps its own copy. False when nothing was added.
    virtual bool writeStructuredData(std::uint32_t recordType, const pv::Value& record) = 0;

    // Creates a log for submission of `logType` named `logName` and calls
    // `writer` with its file. `options` is a dictionary or none. False when the
    // log could not be created or kept; the writer is not called when the
    // service cannot even create it.
    virtual bool writeLogForSubmission(std::string_view logType, std::string_view logName, const pv::Value& options,
                                       const SubmissionLogWriter& writer) = 0;
};

}  // namespace platform
