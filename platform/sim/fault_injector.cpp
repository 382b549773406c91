#include "platform/sim/device.hpp"

namespace sim {

bool FaultInjector::shouldFail(std::string_view what) {
    ++calls;
    if (tracing) trace.emplace_back(what);
    if (failAt == 0 || calls != failAt) return false;
    ++injected;
    return true;
}

}  // namespace sim
