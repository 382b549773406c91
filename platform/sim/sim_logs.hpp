// The log sinks of the simulated device: the diagnostics log, the system log
// and the library's console streams all become lines of one LogRecorder.
#pragma once

#include "platform/logs.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimDiagnosticsLog final : public platform::DiagnosticsLog {
public:
    explicit SimDiagnosticsLog(LogRecorder& logs) : logs_(logs) {}
    void write(int category, platform::DiagLevel level, std::string_view text) override;

private:
    LogRecorder& logs_;
};

class SimSystemLog final : public platform::SystemLog {
public:
    explicit SimSystemLog(LogRecorder& logs) : logs_(logs) {}
    using platform::SystemLog::write;
    void write(platform::SysLevel level, std::string_view text, platform::LineKind kind) override;

private:
    LogRecorder& logs_;
};

class SimConsole final : public platform::Console {
public:
    explicit SimConsole(LogRecorder& logs) : logs_(logs) {}
    void out(std::string_view text) override;
    using platform::Console::err;
    void err(std::string_view text, platform::LineKind kind) override;

private:
    LogRecorder& logs_;
};

}  // namespace sim
