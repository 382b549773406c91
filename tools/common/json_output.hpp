// JSON output of both tools: one object that scripts can rely on,
// {"format_version": 1, "tool": {"name", "version"}, RESULT, "verdict",
// "health_figures", "error", "warnings"} (docs/json.md). "warnings" is always
// there, empty when nothing slipped; the others only when they have a value.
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
