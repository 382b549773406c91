// Prints every log line of the device once, as the tools promise: diagnostics
// and system-log lines as "CHANNEL[CATEGORY] LEVEL: TEXT", the library's own
// standard-output and standard-error text as it stands. Standard output of the
// process is kept for the result alone.
#pragma once

#include <cstdio>
#include <string>

#include "platform/sim/device.hpp"

namespace tools {

class LogSink {
public:
    // `out` is borrowed (standard error or the opened log file).
    LogSink(std::FILE* out, bool quiet) noexcept : out_(out), quiet_(quiet) {}
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    void write(const sim::LogLine& line);

    // The text written for one line (without the fresh-line handling).
    static std::string formatLine(const sim::LogLine& line);
    // What --quiet keeps: error and worse, and the library's error stream.
    static bool isErrorLine(const sim::LogLine& line) noexcept;

private:
    std::FILE* out_;
    bool quiet_;
    // Raw console text may end mid-line; a formatted line then starts on a
    // line of its own instead of being glued to it.
    bool atLineStart_ = true;
};

}  // namespace tools
