#include "tools/common/common_options.hpp"

#include <CLI/CLI.hpp>

#include "tools/common/usage_hints.hpp"

namespace tools {

void addCommonOptions(CLI::App& app, CommonOptions& options) {
    const std::string group = "Common options";
    app.add_option("--device", options.device, "Device profile (JSON); default: the built-in device")
        ->type_name("PROFILE")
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

OutputFormat resolveFormat(std::string_view name, bool stdoutIsTerminal) noexcept {
    if (name == "json") return OutputFormat::json;
    if (name == "typed") return OutputFormat::typed;
    if (name == "text") return OutputFormat::text;
    return stdoutIsTerminal ? OutputFormat::text : OutputFormat::json;
}

}  // namespace tools
