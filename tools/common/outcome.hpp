// What one run of a tool produced: the result members of its output and
// whether the operation succeeded. JSON and text output are both rendered
// from this, never from a second path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pv/value.hpp"
#include "tools/common/health_verdict.hpp"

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
    // The flash health the run judged: "verdict" and "health_figures" in the
    // JSON envelope. None: neither member.
    std::optional<HealthFigures> health;
    // The exit status says the verdict (0 good, 3 worn, 4 failing, 5 unknown)
    // when the run succeeded and judged the health.
    bool verdictDecidesExit = false;
    // What went into the run's warnings (warnings.hpp), for the "warnings"
    // member; the runner fills it in.
    std::vector<std::string> warnings;
    // What the command itself writes to standard output (an HTML page asked
    // for as "-"), printed in place of the rendered result. Empty: the result.
    std::string output;
};

}  // namespace tools
