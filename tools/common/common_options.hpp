// The options both tools take, wherever they stand on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "tools/common/log_sink.hpp"

namespace CLI {
class App;
}

namespace tools {

enum class OutputFormat { json, typed, text, csv };

struct CommonOptions {
    std::string device;    // profile path, or "host" for the machine itself; empty: the embedded default device
    std::string root;      // with --device host: the tree read instead of "/"; empty: $DIAGREPORTER_HOST_ROOT or "/"
    std::string stateDir;  // empty: the per-user default
    std::string tmpDir;    // empty: <state>/tmp
    std::string now;       // ISO-8601; empty: the device clock decides
    std::string format;    // "json", "typed", "text" or "csv"; empty: text
    bool json = false;     // -j: --format json
    std::string logFile;   // empty: none
    bool quiet = false;
    int verbose = 0;  // -v counted: 1 verbose, 2 (-vv) debug
};

void addCommonOptions(CLI::App& app, CommonOptions& options);

// --device's word for the host platform. A profile of that name is reached as ./host.
inline constexpr std::string_view kHostDevice = "host";
inline constexpr const char* kHostRootVariable = "DIAGREPORTER_HOST_ROOT";

// The root the host platform reads: --root, else $DIAGREPORTER_HOST_ROOT, else "/".
std::string hostRoot(const CommonOptions& options);

// Text unless asked otherwise, whether or not the output is a terminal:
// scripts ask for JSON.
OutputFormat resolveFormat(std::string_view name) noexcept;

// The environment variable that sets the verbosity when the command line
// does not: 0 (the default), 1 (as -v) or 2 (as -vv).
inline constexpr const char* kVerboseVariable = "DIAGREPORTER_VERBOSE";

// The verbosity the options and `environment` (the variable's value, or null)
// ask for; BadInput, its message one line, when they cannot be reconciled
// (--quiet with -v, or a variable that is not 0, 1 or 2).
diag::Result<Verbosity> resolveVerbosity(const CommonOptions& options, const char* environment);

}  // namespace tools
