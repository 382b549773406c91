// Prints the log lines of the device as the tools promise: diagnostics and
// system-log lines as "CHANNEL[CATEGORY] LEVEL: TEXT", the library's own
// standard-output and standard-error text as it stands. Standard output of the
// process is kept for the result alone.
//
// Standard error shows lines up to the verbosity asked for:
//
//   quiet    errors only: diagnostics and system-log lines at error and
//            worse, and the library's standard-error text
//   normal   (the default) also warnings: system-log warnings, and
//            system-log notices that report a fault (a read that failed, a
//            service that could not be found: the line's kind says so)
//   verbose  (-v) also notices and info: every other diagnostics-log and
//            system-log line, and the library's standard-output text
//   debug    (-vv) also debug lines
//
// A log file (--log FILE) receives every line at every level, each line
// starting with its UTC time.
//
// Once the host platform has said that the flash controller cannot be opened
// because this user may not read the drive's health log (one error line that
// says how to get it, of kind controllerAccessDenied), the storage library's
// own lines that only say it could not open or connect to the controller
// (kind controllerOpenFailed) are folded into it: they rank as info (shown
// with -v, always in the log file) and are not counted as faults; nor is the
// host's line, so that no command repeats it as a warning.
//
// Lines are ranked and folded by their channel, level and kind alone, never
// by their text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/device.hpp"

namespace tools {

enum class Verbosity : int { quiet = -1, normal = 0, verbose = 1, debug = 2 };

// How much a line matters, from most to least: a line is shown when its rank
// is at most the verbosity plus one.
enum class LineRank : int { error = 0, warning = 1, info = 2, debug = 3 };

class LogSink {
public:
    // `console` and `logFile` are borrowed; either may be null.
    LogSink(std::FILE* console, Verbosity verbosity, std::FILE* logFile = nullptr) noexcept
        : console_{console}, log_{logFile}, verbosity_(verbosity) {}
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    void write(const sim::LogLine& line);
    // One line of the tool's own (a warning, an error), without a line end.
    void writeToolLine(std::string_view line, LineRank rank);

    // The text written for one line (without the fresh-line handling).
    static std::string formatLine(const sim::LogLine& line);
    static LineRank rank(const sim::LogLine& line) noexcept;
    static bool shown(LineRank rank, Verbosity verbosity) noexcept {
        return static_cast<int>(rank) <= static_cast<int>(verbosity) + 1;
    }

    // Lines of rank warning or worse seen so far, shown or not, and the text
    // of the last one: a command can tell that the library reported a fault
    // while it ran.
    std::uint64_t faults() const noexcept { return faults_; }
    const std::string& lastFault() const noexcept { return lastFault_; }
    // The texts of the faults from number `first` on (faults() before a call),
    // one line each; only the first kKeptFaults of a run are kept.
    std::vector<std::string> faultsSince(std::uint64_t first) const;
    static constexpr std::size_t kKeptFaults = 64;

    // Whether a line could not be written to the log file, and why the first
    // one failed.
    bool failed() const noexcept { return failedErrno_ != 0; }
    std::string failure() const;

private:
    struct Output {
        std::FILE* file = nullptr;
        // Raw console text may end mid-line; a formatted line then starts on
        // a line of its own instead of being glued to it.
        bool atLineStart = true;
    };
    void emit(Output& out, const std::string& text, bool raw, bool stamped);

    Output console_;
    Output log_;
    Verbosity verbosity_;
    std::uint64_t faults_ = 0;
    std::string lastFault_;
    std::vector<std::string> kept_;
    int failedErrno_ = 0;               // the first failed write to the log file
    bool controllerExplained_ = false;  // the host said why the controller cannot be opened
};

// For --help: what the log lines on standard error are.
inline constexpr std::string_view kLogLinesHelp =
    "Log lines on standard error read CHANNEL[CATEGORY] LEVEL: TEXT. \"diag\" is the diagnostics log,\n"
    "the channel the reporters and the report controller write to, its category naming the writer\n"
    "(6: the report controller and the components); \"syslog\" is the system log the storage-health\n"
    "library writes to. Lines without a channel are the library's own console text. By default only\n"
    "warnings and errors are shown; -v adds notices and info, -vv debug lines, --quiet keeps errors only.";

// "2026-12-21T01:02:03.456Z": the host's clock now, for the log file.
std::string logTimestamp();

}  // namespace tools
