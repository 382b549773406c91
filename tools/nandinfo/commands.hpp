// The commands of the nandinfo tool, one per entry point of the storage-health
// library. A command is one row in command_table.cpp plus its run function,
// declared here and defined in a file of its own in this folder.
#pragma once

#include <span>
#include <string>

#include "tools/common/command_table.hpp"

namespace tools {

std::span<const Command> nandinfoCommands();

// health [--audience service|lab|ota] (health.cpp)
CommandResult runHealth(const CommandArgs& args, Session& session);
// "Flash health: ..." over the summary (health.cpp)
std::string healthHeadline(const pv::Value& result);
// info (info.cpp)
CommandResult runInfo(const CommandArgs& args, Session& session);
// content-deletion (content_deletion.cpp)
CommandResult runContentDeletion(const CommandArgs& args, Session& session);
// vm-freezer (vm_freezer.cpp)
CommandResult runVMFreezer(const CommandArgs& args, Session& session);
// dump-log [--flag] (dump_log.cpp)
CommandResult runDumpLog(const CommandArgs& args, Session& session);
// collect [--options N] (collect.cpp)
CommandResult runCollect(const CommandArgs& args, Session& session);

// decode ftl|msp|legacy FILE (decode.cpp)
CommandResult runDecode(const CommandArgs& args, Session& session);
// telemetry FILE --chip-id ID --manufacturer-id HEX --num-bus N (telemetry.cpp)
CommandResult runTelemetry(const CommandArgs& args, Session& session);
// snapshot FILE [--header FILE] (snapshot.cpp)
CommandResult runSnapshot(const CommandArgs& args, Session& session);
// ean image-size|update-count CODE (ean.cpp)
CommandResult runEan(const CommandArgs& args, Session& session);
// whitelisted ftl|msp|stats [--round] (whitelisted.cpp)
CommandResult runWhitelisted(const CommandArgs& args, Session& session);
// capture-host DIR (capture_host.cpp)
CommandResult runCaptureHost(const CommandArgs& args, Session& session);
// When the MSP walk behind `msps` stopped at an MSP it could not read: one
// warning naming it under `command`, and true (whitelisted.cpp).
bool warnOnMSPWalk(const pv::Value& msps, Session& session, std::string_view command);
// capture DIR (capture.cpp)
CommandResult runCapture(const CommandArgs& args, Session& session);
// completion bash|zsh (completion.cpp): the script for the shell, "" for
// another shell.
std::string completionScript(std::string_view shell);
CommandResult runCompletion(const CommandArgs& args, Session& session);
// report --html FILE (report.cpp)
CommandResult runReport(const CommandArgs& args, Session& session);

}  // namespace tools
