/*
 * Looks the key up in the current member and hands out a deep copy, so a caller's changes stay its
 * own.
 */
#include "platform/sim/sim_bundle_information.hpp"

namespace sim {

pv::Value SimBundleInformation::copyInfoValue(std::string_view key) {
    if (faults_.shouldFail("bundleInformation.copyInfoValue")) return {};
    const pv::Value m = member_ ? member_() : pv::Value();
    return m.get(key).deepCopy();
}

}  // namespace sim
