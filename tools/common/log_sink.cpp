#include "tools/common/log_sink.hpp"

#include <string_view>

namespace tools {
namespace {

bool isRawChannel(std::string_view channel) noexcept { return channel == "stdout" || channel == "stderr"; }

}  // namespace

std::string LogSink::formatLine(const sim::LogLine& line) {
    if (isRawChannel(line.channel)) return line.text;
    std::string_view text = line.text;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string out = line.channel;
    if (line.category >= 0) out += "[" + std::to_string(line.category) + "]";
    if (!line.level.empty()) out += " " + line.level;
    out += ": ";
    out += text;
    out += '\n';
    return out;
}

bool LogSink::isErrorLine(const sim::LogLine& line) noexcept {
    if (line.channel == "stderr") return true;
    if (line.channel == "stdout") return false;
    const std::string_view level = line.level;
    return level == "error" || level == "critical" || level == "alert" || level == "emergency";
}

void LogSink::write(const sim::LogLine& line) {
    if (out_ == nullptr) return;
    if (quiet_ && !isErrorLine(line)) return;
    const std::string text = formatLine(line);
    if (text.empty()) return;
    if (!isRawChannel(line.channel) && !atLineStart_) std::fputc('\n', out_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
    atLineStart_ = text.back() == '\n';
}

}  // namespace tools
