/*
 * Keeps log lines in memory and passes them to an optional sink, then answers questions about what
 * was kept. Lines enter through add, which stores them only while record is on, so the counts and
 * the joined text miss lines that were merely echoed. Both counting methods share countLines and
 * differ only in the text test they hand it.
 */
#include "platform/sim/log_recorder.hpp"

namespace sim {
namespace {

// Lines of that channel, category and level whose text `matches`.
template <typename Matches> std::size_t countLines(const std::vector<LogLine>& lines, std::string_view channel,
                                                   int category, std::string_view level, Matches matches) {
    std::size_t n = 0;
    for (const LogLine& line : lines) {
        // Category -1 and an empty level are wildcards; the channel has none and must be equal.
        if (line.channel == channel && (category == -1 || line.category == category) &&
            (level.empty() || line.level == level) && matches(line.text)) {
            ++n;
        }
    }
    return n;
}

}  // namespace

void LogRecorder::add(LogLine line) {
    if (record) lines_.push_back(line);
    if (!sink) return;
    // A sink that fails must not turn a log line into a failure of the caller.
    try {
        sink(line);
    } catch (...) {}
}

std::size_t LogRecorder::count(std::string_view channel, int category, std::string_view level,
                               std::string_view text) const {
    return countLines(lines_, channel, category, level, [&](const std::string& t) { return t == text; });
}

std::size_t LogRecorder::countSubstring(std::string_view channel, int category, std::string_view level,
                                        std::string_view text) const {
    // An empty text is found in any string, so it counts every line that passes the other filters.
    return countLines(lines_, channel, category, level,
                      [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

std::string LogRecorder::joined(std::string_view channel) const {
    std::string all;
    for (const LogLine& line : lines_) {
        if (line.channel == channel) all += line.text;
    }
    return all;
}

}  // namespace sim
