// Fault injection for the simulated device's services.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/driver.hpp"
#include "platform/types.hpp"

namespace sim {

// Every fallible platform call of the simulated device counts itself here
// first; when the count reaches `failAt` that call fails the way its service
// fails (a find returns 0, a call returns `status`, a copy returns
// none, a store returns false). failAt 0 disables it.
struct FaultInjector {
    std::uint64_t calls = 0;
    std::uint64_t failAt = 0;
    std::uint64_t injected = 0;
    Status status = platform::kErrorGeneral;
    // Counts the call; true when this one must fail. `what` names the call for
    // the trace ("registry.getMatchingService", "prefs.copyValue", ...).
    bool shouldFail(std::string_view what);
    std::vector<std::string> trace;  // names of the calls counted, in order (when tracing)
    bool tracing = false;
    // Calls that fail by name every time, with `status`, whatever the count
    // ("registry.open", "registry.close", "registry.release"). A release is
    // failed only this way: it is not counted, so naming it shifts no count.
    std::set<std::string, std::less<>> failing;
    // For the calls that are not counted: true when `what` is in `failing`.
    bool shouldFailByName(std::string_view what);
};

}  // namespace sim
