// The frame both tools run in: common options, the device, log lines, output
// and exit codes. A tool adds its own options to app(), then calls main() with
// a check of what the option parser cannot judge and the work itself.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/sim/device.hpp"
#include "tools/common/common_options.hpp"
#include "tools/common/exit_codes.hpp"
#include "tools/common/log_sink.hpp"
#include "tools/common/outcome.hpp"
#include "tools/common/warnings.hpp"

// The option parser is seen by the tool's entry points and tools/common
// alone: every file that includes its header makes the parser's own
// validators again when the program starts.
namespace CLI {
class App;
}

namespace tools {

// What the work of a tool sees: the loaded, installed device and the options.
// Warnings added here end in the output's "warnings" member and on standard
// error; `log` tells what the library has logged so far.
struct Session {
    sim::Device& device;
    const CommonOptions& options;
    Warnings& warnings;
    const LogSink& log;
};

class ToolRunner {
public:
    // Success when the command line is fine; otherwise bad usage (badUsage())
    // whose message is one line.
    using Validate = std::function<diag::Status()>;
    using Run = std::function<Outcome(Session&)>;

    ToolRunner(ToolIdentity tool, const std::string& description);
    ~ToolRunner();
    ToolRunner(const ToolRunner&) = delete;
    ToolRunner& operator=(const ToolRunner&) = delete;

    CLI::App& app() noexcept { return *app_; }
    const CommonOptions& options() const noexcept { return options_; }
    const ToolIdentity& tool() const noexcept { return tool_; }

    // Parses the command line. Returns the exit code when the run ends here:
    // help and version (printed to `out`, the version with the build's
    // commit and compiler) end with 0, a usage problem (one
    // line on `err`) with 2. None when the work may start.
    std::optional<int> parse(int argc, const char* const* argv, const Validate& validate, std::ostream& out,
                             std::ostream& err);

    // Loads the device, routes its log lines, runs the work and prints the
    // result on standard output. Returns the exit code.
    int execute(const Run& run);

    int main(int argc, const char* const* argv, const Validate& validate, const Run& run);

    // A tool whose command copies a machine's tree takes --root without --device host.
    void allowRootWithoutHost(bool allow) noexcept { capturesHost_ = allow; }

    // One line for a usage problem: "<tool>: <what>".
    std::string usageLine(std::string_view what) const;

private:
    ToolIdentity tool_;
    std::unique_ptr<CLI::App> app_;
    CommonOptions options_;
    std::optional<double> now_;
    bool capturesHost_ = false;
    Verbosity verbosity_ = Verbosity::normal;
};

// "nandinfo 1.2.3\ncommit 0123abc\ncompiler GNU 14.2.0\n": what --version
// prints. The commit is "unknown" when the sources were not a git checkout.
std::string versionText(const ToolIdentity& tool);

}  // namespace tools
