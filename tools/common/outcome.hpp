// What one run of a tool produced: the result members of its output and
// whether the operation succeeded. JSON and text output are both rendered
// from this, never from a second path.
#pragma once

#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace tools {

struct ToolIdentity {
    std::string_view name;
    std::string_view version;
};

struct Outcome {
    std::string resultKey = "result";  // "reports" for diagreport
    pv::Value result;                  // none: the member is left out
    std::string error;                 // empty: no "error" member
    // Text output only: one line that sums the result up for people, judged
    // from the result itself ("Flash health: good (...)"). Empty: none.
    std::string headline;
    bool success = true;
    // Bad usage that only the work could see (a file named on the command line
    // that cannot be read): one line on standard error, nothing on standard
    // output, exit 2. Empty: none.
    std::string usageProblem;
};

}  // namespace tools
