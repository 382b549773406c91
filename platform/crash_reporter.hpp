// The crash-report support service.
#pragma once

namespace platform {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // What the current platform hands out when it lacks this service.
    static CrashReporter& standIn();
    // Whether the user allows diagnostic logs to be submitted.
    virtual bool isDiagnosticSubmissionAllowed() = 0;
};

}  // namespace platform
