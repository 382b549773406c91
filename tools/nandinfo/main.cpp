// nandinfo: the storage-health library's entry points and decoders from the
// command line, one command each (commands.hpp).
#include "tools/common/command_table.hpp"
#include "tools/common/tool_runner.hpp"
#include "tools/nandinfo/commands.hpp"

int main(int argc, char** argv) {
    tools::ToolRunner runner({"nandinfo", DIAG_VERSION}, "Reads the flash storage's health counters of the device.");
    const tools::CommandSet commands(runner.app(), tools::nandinfoCommands());
    return runner.main(
        argc, argv, [&] { return commands.usageProblem(); },
        [&](tools::Session& session) { return commands.run(session); });
}
