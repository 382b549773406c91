/*
 * Maps the diagnostics and system log levels to fixed lowercase names; the returned views point at
 * string literals, so they stay valid for the whole run.
 */
#include "platform/logs.hpp"

namespace platform {

std::string_view diagLevelName(DiagLevel level) noexcept {
    switch (level) {
        case DiagLevel::Default: return "default";
        case DiagLevel::Debug: return "debug";
        case DiagLevel::Error: return "error";
    }
    // Reached when the value matches no enumerator, such as 7 cast to DiagLevel.
    return "unknown";
}

std::string_view sysLevelName(SysLevel level) noexcept {
    switch (level) {
        case SysLevel::Emergency: return "emergency";
        case SysLevel::Alert: return "alert";
        case SysLevel::Critical: return "critical";
        case SysLevel::Error: return "error";
        case SysLevel::Warning: return "warning";
        case SysLevel::Notice: return "notice";
        case SysLevel::Info: return "info";
        case SysLevel::Debug: return "debug";
    }
    return "unknown";
}

}  // namespace platform
