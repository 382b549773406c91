// Log sinks: the diagnostics support library's log (one handle per category
// number), the system log, and the library's own standard output and
// standard error streams.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// What a line reports, said by whoever writes it: readers of the log (the
// tools' log sink) rank and fold lines by it and never by their text, which
// stays as the writer made it.
enum class LineKind : std::uint8_t {
    plain,                   // progress, a value found, a step taken
    fault,                   // something failed: a read, a call, a service not found
    controllerOpenFailed,    // the flash controller could not be opened or connected to
    controllerAccessDenied,  // the platform's own account of why: this user may not open it, and how to get access
};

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
    // A line of the given kind; without one, a plain line.
    void write(SysLevel level, std::string_view text) { write(level, text, LineKind::plain); }
    virtual void write(SysLevel level, std::string_view text, LineKind kind) = 0;
};

// The library's standard output and standard error. Text is written as given:
// the callers' messages carry their own line ends.
class Console {
public:
    virtual ~Console() = default;
    // What the current platform hands out when it lacks this service.
    static Console& standIn();
    virtual void out(std::string_view text) = 0;
    // Standard error text of the given kind; without one, plain text.
    void err(std::string_view text) { err(text, LineKind::plain); }
    virtual void err(std::string_view text, LineKind kind) = 0;
};

std::string_view diagLevelName(DiagLevel level) noexcept;  // "default", "debug", "error"
std::string_view sysLevelName(SysLevel level) noexcept;    // "emergency" ... "notice" ... "debug"

}  // namespace platform
