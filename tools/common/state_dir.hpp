// Where the simulated device keeps what outlives a run (preferences, analytics
// events, crash-reporter records) when --state does not say.
#pragma once

#include <optional>
#include <string>

#include "platform/result.hpp"

namespace tools {

// $XDG_STATE_HOME/diagreporter when that is an absolute path (the XDG rule:
// relative values are ignored), else $HOME/.local/state/diagreporter; none
// when neither is usable. Null arguments count as unset.
std::optional<std::string> defaultStateDir(const char* xdgStateHome, const char* home);

// Creates the directory and its parents; fails, saying why, when that fails
// or the path is not a directory.
diag::Status ensureDirectory(const std::string& path);

}  // namespace tools
