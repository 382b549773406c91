// Text output for people: the same values as the JSON output, as blocks of
// aligned "key: value" lines. Nested dictionaries are indented under their
// key; array elements are "- " items; an array of dictionaries at the top
// (the reports) becomes one block per element, separated by a blank line.
#pragma once

#include <string>

#include "pv/value.hpp"
#include "tools/common/outcome.hpp"

namespace tools {

// The result (when there is one), then "error: TEXT" (when there is one).
std::string renderTextOutput(const Outcome& outcome);

// One value at the top level, ending with a newline (empty for none).
std::string renderTextValue(const pv::Value& value);

// A scalar as one piece of text: strings as they are (control characters other
// than newline and tab shown as \xNN, so device text cannot drive a terminal),
// booleans true/false, null as "null", data as base64, dates as ISO-8601.
std::string scalarText(const pv::Value& value);

}  // namespace tools
