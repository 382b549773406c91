// nandinfo: the storage-health library's entry points and decoders from the
// command line, one command each (commands.hpp).
#include <cstdio>
#include <string>
#include <optional>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "nandinfo/controller/api_error.hpp"
#include "tools/common/command_table.hpp"
#include "tools/common/process_end.hpp"
#include "tools/common/tool_runner.hpp"
#include "tools/nandinfo/commands.hpp"

int main(int argc, char** argv) {
    // The completion script needs no device and no state directory, so that
    // the build can make it before anything is installed.
    if (argc == 3 && std::string_view(argv[1]) == "completion") {
        const std::string script = tools::completionScript(argv[2]);
        if (script.empty()) {
            std::fprintf(stderr, "nandinfo: completion: unknown shell '%s' (bash or zsh)\n", argv[2]);
            return tools::kExitUsage;
        }
        std::fwrite(script.data(), 1, script.size(), stdout);
        return std::fflush(stdout) == 0 ? tools::kExitSuccess : tools::kExitFailure;
    }
    tools::ToolRunner runner({"nandinfo", DIAG_VERSION}, "Reads the flash storage's health counters of the device.");
    const tools::CommandSet commands(runner.app(), tools::nandinfoCommands());
    // The help shows it after the listing of the commands.
    runner.app().footer(std::string(tools::kLogLinesHelp) + "\n\n" + tools::kExitCodesHelp);
    return tools::endProcess(runner.main(
        argc, argv,
        [&] {
            // capture-host copies from --root without reporting on it.
            const tools::Command* command = commands.selected();
            runner.allowRootWithoutHost(command != nullptr && command->name == "capture-host");
            return commands.checkUsage();
        },
        [&](tools::Session& session) {
            tools::Outcome outcome = commands.run(session);
            if (const tools::Command* command = commands.selected(); command && command->headline) {
                outcome.headline = command->headline(outcome.result);
            }
            // The library keeps the first error it met, if any.
            outcome.error = nandinfo::firstAPIError();
            return outcome;
        }));
}
