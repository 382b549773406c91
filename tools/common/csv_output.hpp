// CSV output (--format csv): the result flattened to one row per value,
// "key,type,value", under a header row. The key is the path of the value in
// the result, its dictionary keys and array indexes joined by '/'; a scalar
// result is the one row "result". An empty dictionary or array keeps a row of
// its own with an empty value, so that nothing disappears. Fields are quoted
// as RFC 4180 asks when they hold a comma, a quote or a line end;
// rows end with a plain newline.
#pragma once

#include <string>

#include "tools/common/outcome.hpp"

namespace tools {

// Type names: the number types as the typed JSON names them (u64, i32, f64,
// ...), then string, bool, data (base64), date (ISO-8601), null, array,
// dictionary.
std::string renderCsvOutput(const Outcome& outcome);

}  // namespace tools
