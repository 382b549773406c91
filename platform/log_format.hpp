// Formatting front ends of the log services: the system's messages are fixed
// printf-style texts (with %@ for an object's description), formatted here and
// handed to the current platform's sinks.
#pragma once

#include <string_view>

#include "platform/platform.hpp"
#include "pv/format.hpp"

namespace platform {

template <typename... Args> void diagLog(int category, DiagLevel level, std::string_view fmt, const Args&... args) {
    diagnosticsLog().write(category, level, pv::format(fmt, args...));
}

template <typename... Args> void sysLog(SysLevel level, std::string_view fmt, const Args&... args) {
    systemLog().write(level, pv::format(fmt, args...));
}

// A line that says what it reports (a fault, say), so that readers of the log
// need not tell it from its text.
template <typename... Args> void sysLog(SysLevel level, LineKind kind, std::string_view fmt, const Args&... args) {
    systemLog().write(level, pv::format(fmt, args...), kind);
}

template <typename... Args> void consoleOut(std::string_view fmt, const Args&... args) {
    console().out(pv::format(fmt, args...));
}

template <typename... Args> void consoleErr(std::string_view fmt, const Args&... args) {
    console().err(pv::format(fmt, args...));
}

template <typename... Args> void consoleErr(LineKind kind, std::string_view fmt, const Args&... args) {
    console().err(pv::format(fmt, args...), kind);
}

}  // namespace platform
