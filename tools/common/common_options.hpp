// The options both tools take, wherever they stand on the command line.
#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace tools {

enum class OutputFormat { json, typed, text };

struct CommonOptions {
    std::string device;    // profile path; empty: the embedded default device
    std::string stateDir;  // empty: the per-user default
    std::string tmpDir;    // empty: <state>/tmp
    std::string now;       // ISO-8601; empty: the device clock decides
    std::string format;    // "json", "typed" or "text"; empty: by terminal
    std::string logFile;   // empty: standard error
    bool quiet = false;
};

void addCommonOptions(CLI::App& app, CommonOptions& options);

// People at a terminal read text; pipes and scripts get JSON.
OutputFormat resolveFormat(std::string_view name, bool stdoutIsTerminal) noexcept;

}  // namespace tools
