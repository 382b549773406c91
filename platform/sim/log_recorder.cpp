#include "platform/sim/device.hpp"

namespace sim {
namespace {

bool sameLine(const LogLine& line, std::string_view channel, int category, std::string_view level) {
    return line.channel == channel && (category == -1 || line.category == category) &&
           (level.empty() || line.level == level);
}

}  // namespace

void LogRecorder::add(LogLine line) {
    if (record) lines_.push_back(line);
    if (!sink) return;
    // A sink that fails must not turn a log line into a failure of the caller.
    try {
        sink(line);
    } catch (...) {
    }
}

std::size_t LogRecorder::count(std::string_view channel, int category, std::string_view level,
                               std::string_view text) const {
    std::size_t n = 0;
    for (const LogLine& line : lines_) {
        if (sameLine(line, channel, category, level) && line.text == text) ++n;
    }
    return n;
}

std::size_t LogRecorder::countSubstring(std::string_view channel, int category, std::string_view level,
                                        std::string_view text) const {
    std::size_t n = 0;
    for (const LogLine& line : lines_) {
        if (sameLine(line, channel, category, level) && line.text.find(text) != std::string::npos) ++n;
    }
    return n;
}

std::string LogRecorder::joined(std::string_view channel) const {
    std::string all;
    for (const LogLine& line : lines_) {
        if (line.channel == channel) all += line.text;
    }
    return all;
}

}  // namespace sim
