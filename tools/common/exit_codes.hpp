// What the tools hand back to the shell. Scripts rely on these values; README.md
// and the man pages list them.
#pragma once

namespace tools {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,  // the operation ran and reported failure
    kExitUsage = 2,    // bad command line or bad device profile
    // The flash health verdict of nandinfo health and nandinfo report
    // (health_verdict.hpp); good is kExitSuccess.
    kExitWorn = 3,
    kExitFailing = 4,
    kExitUnknown = 5,  // no health figures could be read
};

// For --help.
inline constexpr const char* kExitCodesHelp =
    "Exit status: 0 success, 1 the operation failed (or a component had no reporter), 2 bad usage or\n"
    "device profile; nandinfo health and report: 0 good, 3 worn, 4 failing, 5 unknown (no health figures).";

}  // namespace tools
