// JSON output of both tools: one object that scripts can rely on,
// {"format_version": 1, "tool": {"name", "version"}, RESULT, "error"}.
// The envelope is always plain JSON so that format_version reads the same in
// both forms; the result members are written in the form asked for.
#pragma once

#include <string>

#include "pv/json.hpp"
#include "tools/common/outcome.hpp"

namespace tools {

inline constexpr int kFormatVersion = 1;

// Pretty-printed (indent 2), ending with a newline.
std::string renderJsonOutput(const ToolIdentity& tool, const Outcome& outcome, pv::JsonForm form);

}  // namespace tools
