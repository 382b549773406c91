/*
 * Turns device log lines into text, ranks them, and writes them to a console filtered by verbosity
 * and to a log file that takes everything. write() settles folding and fault counting first, then
 * formats once and passes the same text to emit() for both outputs; writeToolLine() goes straight
 * to emit() and counts no faults. Each output remembers whether its last byte ended a line, so its
 * stream must be written through emit() alone for that state to hold.
 */
#include "tools/common/log_sink.hpp"

#include <array>
#include <chrono>
#include <ctime>
#include <cerrno>
#include <cstring>

namespace tools {
namespace {

bool isRawChannel(std::string_view channel) noexcept { return channel == "stdout" || channel == "stderr"; }

bool isErrorLevel(std::string_view level) noexcept {
    return level == "error" || level == "critical" || level == "alert" || level == "emergency";
}

}  // namespace

std::string logTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below one second: 1234567 ms since the epoch gives 567, printed
    // as ".567Z".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    std::array<char, 8> fraction{};
    std::snprintf(fraction.data(), fraction.size(), ".%03dZ", static_cast<int>(millis));
    return std::string(text.data(), n) + fraction.data();
}

std::string LogSink::formatLine(const sim::LogLine& line) {
    if (isRawChannel(line.channel)) return line.text;
    std::string_view text = line.text;
    // Drops one line end, because one is added below and two would leave a blank line. Newlines
    // inside the text stay, so later lines of it carry no channel prefix.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string out = line.channel;
    if (line.category >= 0) out += "[" + std::to_string(line.category) + "]";
    if (!line.level.empty()) out += " " + line.level;
    out += ": ";
    out += text;
    out += '\n';
    return out;
}

LineRank LogSink::rank(const sim::LogLine& line) noexcept {
    if (line.channel == "stderr") return LineRank::error;
    if (line.channel == "stdout") return LineRank::info;
    const std::string_view level = line.level;
    if (isErrorLevel(level)) return LineRank::error;
    if (level == "debug") return LineRank::debug;
    if (line.channel == "syslog") {
        if (level == "warning") return LineRank::warning;
        // A notice counts as a warning only when its kind marks it as more than plain. On channels
        // other than syslog, "warning" and "notice" both fall through to info.
        if (level == "notice" && line.kind != platform::LineKind::plain) return LineRank::warning;
    }
    return LineRank::info;
}

void LogSink::emit(Output& out, const std::string& text, bool raw, bool stamped) {
    if (out.file == nullptr || text.empty()) return;
    // Ends a line that raw text left open, so the formatted one starts fresh.
    if (!raw && !out.atLineStart) std::fputc('\n', out.file);
    if (!stamped) {
        std::fwrite(text.data(), 1, text.size(), out.file);
    } else {
        // Each line that starts here gets the time; raw text may start or end
        // in the middle of one.
        const std::string stamp = logTimestamp() + " ";
        bool lineStart = out.atLineStart || !raw;
        for (char c : text) {
            if (lineStart) std::fwrite(stamp.data(), 1, stamp.size(), out.file);
            std::fputc(c, out.file);
            lineStart = c == '\n';
        }
    }
    // Only the log file's failures are kept: standard error has nobody to
    // tell. A stream that failed once is tried afresh with the next line.
    errno = 0;
    const bool flushed = std::fflush(out.file) == 0;
    // Only the log file is written stamped, so this test keeps console failures out. The first
    // failure sticks; EIO stands in when the stream reports an error but errno was left at 0.
    if (stamped && (!flushed || std::ferror(out.file) != 0) && failedErrno_ == 0) {
        failedErrno_ = errno != 0 ? errno : EIO;
    }
    std::clearerr(out.file);
    out.atLineStart = text.back() == '\n';
}

void LogSink::write(const sim::LogLine& line) {
    // Only open failures that come after the explanation are folded; an earlier one keeps its own
    // rank and counts as a fault.
    const bool folded = controllerExplained_ && line.kind == platform::LineKind::controllerOpenFailed;
    // The explanation is the platform's line, not the library's: a command
    // that repeats the library's faults as warnings leaves it out.
    const bool explanation = line.kind == platform::LineKind::controllerAccessDenied;
    controllerExplained_ = controllerExplained_ || explanation;
    const LineRank r = folded ? LineRank::info : rank(line);
    // Smaller ranks are graver, so this takes errors and warnings. Verbosity plays no part: a line
    // hidden from the console still counts.
    if (r <= LineRank::warning && !explanation) {
        ++faults_;
        lastFault_ = line.text;
        while (!lastFault_.empty() && (lastFault_.back() == '\n' || lastFault_.front() == '\n')) {
            if (lastFault_.back() == '\n')
                lastFault_.pop_back();
            else
                lastFault_.erase(0, 1);
        }
        // Texts are added in fault order from the first, so the index in kept_ is the fault's
        // number, which faultsSince() relies on.
        if (kept_.size() < kKeptFaults) kept_.push_back(lastFault_);
    }
    const std::string text = formatLine(line);
    const bool raw = isRawChannel(line.channel);
    if (shown(r, verbosity_)) emit(console_, text, raw, false);
    emit(log_, text, raw, true);
}

std::vector<std::string> LogSink::faultsSince(std::uint64_t first) const {
    std::vector<std::string> out;
    // With 70 faults seen and first = 60, this returns the four texts 60 to 63; from 64 on the
    // result is empty.
    for (std::uint64_t i = first; i < kept_.size(); ++i) out.push_back(kept_[static_cast<std::size_t>(i)]);
    return out;
}

void LogSink::writeToolLine(std::string_view line, LineRank rank) {
    const std::string text = std::string(line) + "\n";
    if (shown(rank, verbosity_)) emit(console_, text, false, false);
    emit(log_, text, false, true);
}

std::string LogSink::failure() const { return std::strerror(failedErrno_ != 0 ? failedErrno_ : EIO); }

}  // namespace tools
