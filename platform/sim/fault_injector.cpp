/*
 * Decides which simulated calls fail, by name or by running count; shouldFailByName leaves the
 * count alone.
 */
#include "platform/sim/fault_injector.hpp"

namespace sim {

bool FaultInjector::shouldFail(std::string_view what) {
    ++calls;
    if (tracing) trace.emplace_back(what);
    // With failAt 3 only the third counted call fails by count.
    if (failing.find(what) != failing.end() || (failAt != 0 && calls == failAt)) {
        ++injected;
        return true;
    }
    return false;
}

bool FaultInjector::shouldFailByName(std::string_view what) {
    if (failing.find(what) == failing.end()) return false;
    ++injected;
    return true;
}

}  // namespace sim
