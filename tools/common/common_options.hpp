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
    std::string device;    // profile path, or "host" for the machine itself; empty: the embedded default device
    std::string root;      // with --device host: the tree read instead of "/"; empty: $DIAGREPORTER_HOST_ROOT or "/"
    std::string stateDir;  // empty: the per-user default
    std::string tmpDir;    // empty: <state>/tmp
    std::string now;       // ISO-8601; empty: the device clock decides
    std::string format;    // "json", "typed" or "text"; empty: by terminal
    std::string logFile;   // empty: standard error
    bool quiet = false;
};

void addCommonOptions(CLI::App& app, CommonOptions& options);

// --device's word for the host platform. A profile of that name is reached as ./host.
inline constexpr std::string_view kHostDevice = "host";
inline constexpr const char* kHostRootVariable = "DIAGREPORTER_HOST_ROOT";

// The root the host platform reads: --root, else $DIAGREPORTER_HOST_ROOT, else "/".
std::string hostRoot(const CommonOptions& options);

// People at a terminal read text; pipes and scripts get JSON.
OutputFormat resolveFormat(std::string_view name, bool stdoutIsTerminal) noexcept;

}  // namespace tools
