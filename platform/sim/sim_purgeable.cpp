#include "platform/sim/sim_purgeable.hpp"

namespace sim {

bool SimPurgeableSpace::itemizedPurgeableSpaceAvailable() {
    const pv::Value member = member_();
    return member.get("available").asBool();
}

pv::Value SimPurgeableSpace::copyItemizedPurgeableSpace(const pv::Value& info) {
    if (faults_.shouldFail("purgeable.copyItemizedPurgeableSpace")) return {};
    if (!itemizedPurgeableSpaceAvailable()) return {};
    const pv::Value volume = info.get("CACHE_DELETE_VOLUME");
    if (!volume.isString() || volume.str().empty()) return {};
    const pv::Value result = member_().get("result");
    if (!result.isDictionary()) return {};
    // The caller owns its copy: what it changes is not what the device answers
    // next time.
    return result.deepCopy();
}

}  // namespace sim
