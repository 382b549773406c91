#include "platform/sim/sim_installed_version.hpp"

namespace sim {

pv::Value SimInstalledVersion::copyVersionRecord() {
    if (faults_.shouldFail("installedVersion.copyVersionRecord")) return {};
    const pv::Value m = member_ ? member_() : pv::Value();
    // The caller owns its copy.
    return m.isDictionary() ? m.deepCopy() : pv::Value();
}

}  // namespace sim
