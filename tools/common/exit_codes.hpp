// What the tools hand back to the shell. Scripts rely on these three values.
#pragma once

namespace tools {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,  // the operation ran and reported failure
    kExitUsage = 2,    // bad command line or bad device profile
};

}  // namespace tools
