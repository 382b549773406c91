#include "tools/common/common_options.hpp"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "tools/common/usage_hints.hpp"

namespace tools {

void addCommonOptions(CLI::App& app, CommonOptions& options) {
    const std::string group = "Common options";
    app.add_option("--device", options.device,
                   "Device profile (JSON), or host for the machine itself; default: the built-in device")
        ->type_name("PROFILE|host")
        ->group(group);
    app.add_option("--root", options.root,
                   "With --device host: read DIR/sys, DIR/proc, DIR/etc, DIR/dev instead of /sys, /proc, /etc, "
                   "/dev; default: $DIAGREPORTER_HOST_ROOT or /")
        ->type_name("DIR")
        ->group(group);
    app.add_option("--state", options.stateDir,
                   "State directory; default: $XDG_STATE_HOME/diagreporter or ~/.local/state/diagreporter")
        ->type_name("DIR")
        ->group(group);
    app.add_option("--tmp", options.tmpDir, "Temporary directory the host designates; default: STATE/tmp")
        ->type_name("DIR")
        ->group(group);
    app.add_option("--now", options.now, "Current time for the device clock (2026-12-20T12:00:00Z)")
        ->type_name("ISO-8601")
        ->group(group);
    app.add_option("--format", options.format, "Output format; default: text on a terminal, json otherwise")
        ->type_name("json|typed|text")
        ->check(choiceCheck({"json", "typed", "text"}))
        ->group(group);
    app.add_option("--log", options.logFile, "Write log lines to FILE (appended) instead of standard error")
        ->type_name("FILE")
        ->group(group);
    app.add_flag("--quiet", options.quiet, "Log error-level lines only")->group(group);
}

std::string hostRoot(const CommonOptions& options) {
    if (!options.root.empty()) return options.root;
    const char* variable = std::getenv(kHostRootVariable);
    return variable != nullptr && *variable != '\0' ? std::string(variable) : std::string("/");
}

OutputFormat resolveFormat(std::string_view name, bool stdoutIsTerminal) noexcept {
    if (name == "json") return OutputFormat::json;
    if (name == "typed") return OutputFormat::typed;
    if (name == "text") return OutputFormat::text;
    return stdoutIsTerminal ? OutputFormat::text : OutputFormat::json;
}

}  // namespace tools
