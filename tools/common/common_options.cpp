/*
 * Binds the shared command-line options to the fields of one CommonOptions, then turns what was
 * parsed into a root directory, an output format and a verbosity. The functions that read the
 * struct give meaningful answers only after the parser has filled it. Where an option was left
 * out, an environment variable may decide: hostRoot() reads its own, while resolveVerbosity() is
 * handed the value by its caller.
 */
#include "tools/common/common_options.hpp"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "tools/common/usage_hints.hpp"

namespace tools {

// The parser keeps references to these fields and writes to them while parsing, so `options` must
// stay alive and in place until then.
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
    app.add_option("--format", options.format,
                   "text (default), json, typed (JSON keeping each number's type) or csv (one row per value "
                   "of the result: key,type,value)")
        ->type_name("FORMAT")
        ->check(choiceCheck({"text", "json", "typed", "csv"}))
        ->group(group);
    // Sets a field of its own and leaves `format` as it was, so resolveFormat(), given a name
    // alone, cannot see it.
    app.add_flag("-j", options.json, "Same as --format json")->group(group);
    app.add_option("--log", options.logFile,
                   "Also write every log line, at every level and with its UTC time, to FILE (appended)")
        ->type_name("FILE")
        ->group(group);
    // Bound to an int, the flag counts its uses: -vv and -v -v both give 2.
    app.add_flag("-v,--verbose", options.verbose,
                 "Show notices and info on standard error too; -vv also debug lines (default: warnings and "
                 "errors; DIAGREPORTER_VERBOSE=0|1|2 sets the same)")
        ->group(group);
    app.add_flag("--quiet", options.quiet, "Show errors only on standard error")->group(group);
}

std::string hostRoot(const CommonOptions& options) {
    if (!options.root.empty()) return options.root;
    const char* variable = std::getenv(kHostRootVariable);
    // A variable that is set but empty counts as unset, just as an empty --root does.
    return variable != nullptr && *variable != '\0' ? std::string(variable) : std::string("/");
}

OutputFormat resolveFormat(std::string_view name) noexcept {
    if (name == "json") return OutputFormat::json;
    if (name == "typed") return OutputFormat::typed;
    if (name == "csv") return OutputFormat::csv;
    // An empty name, meaning no --format, ends here, and so does any unknown one; the check on the
    // option has already refused those on the command line.
    return OutputFormat::text;
}

diag::Result<Verbosity> resolveVerbosity(const CommonOptions& options, const char* environment) {
    const auto problem = [](std::string text) {
        return diag::Status::described(diag::Reason::BadInput, {}, std::move(text));
    };
    // Tested first, since the next line would otherwise let --quiet win silently.
    if (options.quiet && options.verbose > 0) return problem("--quiet and --verbose do not go together");
    if (options.quiet) return Verbosity::quiet;
    // Higher counts such as -vvv stay at debug. Options return before the variable is looked at,
    // so a malformed value goes unreported when -v or --quiet is given.
    if (options.verbose > 0) return options.verbose >= 2 ? Verbosity::debug : Verbosity::verbose;
    if (environment == nullptr || *environment == '\0') return Verbosity::normal;
    const std::string_view value = environment;
    if (value == "0") return Verbosity::normal;
    if (value == "1") return Verbosity::verbose;
    if (value == "2") return Verbosity::debug;
    // Values are matched as text, so "3", "01" and "1 " all end here.
    return problem(std::string(kVerboseVariable) + ": must be 0, 1 or 2 (got \"" + std::string(value) + "\")");
}

}  // namespace tools
