// Text output for people: the same values as the JSON output, as blocks of
// aligned "key: value" lines. Nested dictionaries are indented under their
// key; array elements are "- " items, and a long nested array is folded to
// its first few; histogram runs of counters are bar charts; an array of
// dictionaries at the top becomes one block per element, separated by a
// blank line.
#pragma once

#include <string>

#include "pv/value.hpp"
#include "tools/common/outcome.hpp"

namespace tools {

// The headline (when there is one), the result (when there is one), then
// "error: TEXT" (when there is one). Reports are shown as report blocks.
std::string renderTextOutput(const Outcome& outcome);

// Component reports as a system-information tool shows them: one block per
// report, a heading with the component, its reporter and whether it is
// present, then its attributes indented under it; a blank line between.
std::string renderTextReports(const pv::Value& reports);

// One value at the top level, ending with a newline (empty for none).
std::string renderTextValue(const pv::Value& value);

// A scalar as one piece of text: strings as they are (control characters other
// than newline and tab shown as \xNN, so device text cannot drive a terminal),
// booleans true/false, null as "null", data as base64, dates as ISO-8601.
std::string scalarText(const pv::Value& value);

}  // namespace tools
