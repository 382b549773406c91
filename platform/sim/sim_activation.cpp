/*
 * Settles each request in a fixed order: injected fault, absent member, profile error, then
 * record.
 */
#include "platform/sim/sim_activation.hpp"

namespace sim {

pv::Value SimActivation::copyActivationRecord(pv::Value& error) {
    if (faults_.shouldFail("activation.copyActivationRecord")) {
        error = pv::String("activation service failed");
        return {};
    }
    const pv::Value m = member_ ? member_() : pv::Value();
    // Leaves error untouched, so the caller can tell no record from a failure.
    if (!m.isDictionary()) return {};
    if (m.contains("error")) {
        error = m.get("error");
        return {};
    }
    if (!m.contains("DeviceConfigurationFlags")) return {};
    return pv::Dictionary({{"DeviceConfigurationFlags", m.get("DeviceConfigurationFlags")}});
}

}  // namespace sim
