// Device answers, preferences, logs, console and host for a platform that has
// none of its own.
#include <filesystem>
#include <system_error>

#include "platform/answers.hpp"
#include "platform/host.hpp"
#include "platform/logs.hpp"
#include "platform/preferences.hpp"

namespace platform {
namespace {

// Answers lookups with empty values, false or the caller's own default, refuses preference writes
// and discards log and console text. The host alone consults the machine, for its temporary
// directory. None of the classes holds state, so each standIn can hand the same instance to every
// caller.
class NoAnswers final : public Answers {
public:
    pv::Value copyAnswer(std::string_view) override { return {}; }
    bool boolAnswer(std::string_view) override { return false; }
    // The default passes through unchanged: a caller giving -1 gets -1 back.
    std::int64_t int64Answer(std::string_view, std::int64_t defaultValue) override { return defaultValue; }
};

class NoPreferences final : public Preferences {
public:
    pv::Value copyValue(std::string_view, std::string_view) override { return {}; }
    // False says that nothing was stored; a later copyValue still returns an empty value.
    bool setValue(std::string_view, const pv::Value&, std::string_view) override { return false; }
    bool synchronize(std::string_view) override { return false; }
    std::string currentApplicationDomain() override { return {}; }
};

class DroppedDiagnosticsLog final : public DiagnosticsLog {
public:
    void write(int, DiagLevel, std::string_view) override {}
};

class DroppedSystemLog final : public SystemLog {
public:
    void write(SysLevel, std::string_view) override {}
};

class DroppedConsole final : public Console {
public:
    void out(std::string_view) override {}
    void err(std::string_view) override {}
};

class SystemTemporaryHost final : public Host {
public:
    std::string temporaryDirectory() override {
        std::error_code ec;
        // This overload reports a missing directory through ec instead of throwing: if TMPDIR
        // names one that does not exist, ec is set and /tmp is returned.
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        return ec ? std::string("/tmp") : dir.string();
    }
};

}  // namespace

Answers& Answers::standIn() {
    static NoAnswers instance;
    return instance;
}

Preferences& Preferences::standIn() {
    static NoPreferences instance;
    return instance;
}

DiagnosticsLog& DiagnosticsLog::standIn() {
    static DroppedDiagnosticsLog instance;
    return instance;
}

SystemLog& SystemLog::standIn() {
    static DroppedSystemLog instance;
    return instance;
}

Console& Console::standIn() {
    static DroppedConsole instance;
    return instance;
}

Host& Host::standIn() {
    // Only the instance is kept; the directory is looked up again at each call.
    static SystemTemporaryHost instance;
    return instance;
}

}  // namespace platform
