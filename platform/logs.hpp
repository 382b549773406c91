// Log sinks: the diagnostics support library's log (one handle per category
// number), the system log, and the library's own standard output and
// standard error streams.
#pragma once

#include <string_view>

namespace platform {

enum class DiagLevel { Default, Debug, Error };

class DiagnosticsLog {
public:
    virtual ~DiagnosticsLog() = default;
    // What the current platform hands out when it lacks this service.
    static DiagnosticsLog& standIn();
    virtual void write(int category, DiagLevel level, std::string_view text) = 0;
};

enum class SysLevel { Emergency, Alert, Critical, Error, Warning, Notice, Info, Debug };

class SystemLog {
public:
    virtual ~SystemLog() = default;
    // What the current platform hands out when it lacks this service.
    static SystemLog& standIn();
    virtual void write(SysLevel level, std::string_view text) = 0;
};

// The library's standard output and standard error. Text is written as given:
// the callers' messages carry their own line ends.
class Console {
public:
    virtual ~Console() = default;
    // What the current platform hands out when it lacks this service.
    static Console& standIn();
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

std::string_view diagLevelName(DiagLevel level) noexcept;  // "default", "debug", "error"
std::string_view sysLevelName(SysLevel level) noexcept;    // "emergency" ... "notice" ... "debug"

}  // namespace platform
