// What one run of a tool produced: the result members of its output and
// whether the operation succeeded. JSON and text output are both rendered
// from this, never from a second path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "pv/value.hpp"
#include "tools/common/health_verdict.hpp"

namespace tools {

// Bad usage: a failed Status whose message is the line the tool prints after
// its name on standard error before it exits 2 ("report: out.html: is a
// directory"). `BadInput`, or the reason of the failure it passes on (a file
// named on the command line that cannot be read), put behind `command`.
inline diag::Status badUsage(std::string line) {
    return diag::Status::described(diag::Reason::BadInput, {}, std::move(line));
}
inline diag::Status badUsage(std::string command, const diag::Status& why) {
    return diag::Status::described(why.ok() ? diag::Reason::BadInput : why.reason(), std::move(command), why.message());
}

struct ToolIdentity {
    std::string_view name;
    std::string_view version;
};

struct Outcome {
    std::string resultKey = "result";  // "reports" for diagreport
    pv::Value result;                  // none: the member is left out
    std::optional<std::string> error;  // none: no "error" member
    // Text output only: one line that sums the result up for people, judged
    // from the result itself ("Flash health: good (...)"). Empty: none.
    std::string headline;
    bool success = true;
    // Failed: bad usage that only the work could see (a file named on the
    // command line that cannot be read, badUsage()): its message on standard
    // error, nothing on standard output, exit 2.
    diag::Status usage;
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
    // for as "-"), printed in place of the rendered result. None: the result.
    std::optional<std::string> output;
};

}  // namespace tools
