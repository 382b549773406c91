#include "platform/sim/sim_logs.hpp"

#include <string>

namespace sim {

void SimDiagnosticsLog::write(int category, platform::DiagLevel level, std::string_view text) {
    logs_.add({"diag", category, std::string(platform::diagLevelName(level)), std::string(text)});
}

void SimSystemLog::write(platform::SysLevel level, std::string_view text, platform::LineKind kind) {
    logs_.add({"syslog", -1, std::string(platform::sysLevelName(level)), std::string(text), kind});
}

// Console text is kept exactly as written, line ends included: the callers'
// messages carry their own.
void SimConsole::out(std::string_view text) { logs_.add({"stdout", -1, "", std::string(text)}); }

void SimConsole::err(std::string_view text, platform::LineKind kind) {
    logs_.add({"stderr", -1, "", std::string(text), kind});
}

}  // namespace sim
