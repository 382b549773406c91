// The simulated device's log lines, recorded and forwarded.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/logs.hpp"

namespace sim {

// Log lines of every channel, recorded for tests and echoed to a sink (the
// tools print them on standard error or to --log as "CHANNEL[CATEGORY] LEVEL: TEXT").
struct LogLine {
    std::string channel;  // "diag", "syslog", "stdout", "stderr", "host"
    int category = -1;    // diagnostics-log category; -1 for the other channels
    std::string level;    // "default", "debug", "error", "notice", ...; "" for stdout/stderr
    std::string text;
    // What the line reports, as its writer said: plain unless it is a fault
    // or one of the controller's open failures or their explanation.
    platform::LineKind kind = platform::LineKind::plain;
};

class LogRecorder {
public:
    const std::vector<LogLine>& lines() const noexcept { return lines_; }
    void clear() { lines_.clear(); }
    void add(LogLine line);
    // Number of recorded lines that match; an empty level or category -1 matches any.
    std::size_t count(std::string_view channel, int category, std::string_view level, std::string_view text) const;
    bool contains(std::string_view channel, int category, std::string_view level, std::string_view text) const {
        return count(channel, category, level, text) > 0;
    }
    // The same, with `text` matching anywhere inside a line's text.
    std::size_t countSubstring(std::string_view channel, int category, std::string_view level,
                               std::string_view text) const;
    bool containsSubstring(std::string_view channel, int category, std::string_view level,
                           std::string_view text) const {
        return countSubstring(channel, category, level, text) > 0;
    }
    // All text written to one channel, concatenated (stdout / stderr).
    std::string joined(std::string_view channel) const;
    // Called for every line as it is added (tools print them).
    std::function<void(const LogLine&)> sink;
    bool record = true;  // tools may turn recording off for long runs

private:
    std::vector<LogLine> lines_;
};

}  // namespace sim
