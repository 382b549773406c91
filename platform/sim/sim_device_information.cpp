/*
 * Answers the profile's version text; the queue is checked first, so a call from elsewhere never
 * reaches the fault point.
 */
#include "platform/sim/sim_device_information.hpp"

namespace sim {

pv::Value SimDeviceInformation::copyOperatingSystemVersion() {
    if (!mainQueue_.isMainQueue()) return {};
    if (faults_.shouldFail("deviceInformation.copyOperatingSystemVersion")) return {};
    const pv::Value m = member_ ? member_() : pv::Value();
    const pv::Value version = m.get("systemVersion");
    return version.isString() ? version : pv::Value();
}

}  // namespace sim
