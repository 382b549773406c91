// Purgeable space of the simulated device, from the profile's "purgeable"
// member: {"available": BOOL, "result": DICTIONARY or null}. Without the member
// the itemizing operation is not available.
#pragma once

#include <functional>

#include "platform/purgeable.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimPurgeableSpace final : public platform::PurgeableSpace {
public:
    // `member` gives the current "purgeable" member, or none.
    SimPurgeableSpace(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    bool itemizedPurgeableSpaceAvailable() override;
    // A copy of "result" for a request naming a volume ({"CACHE_DELETE_VOLUME":
    // PATH}); none when the operation is unavailable, the request names no
    // volume, or the result is null.
    pv::Value copyItemizedPurgeableSpace(const pv::Value& info) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
