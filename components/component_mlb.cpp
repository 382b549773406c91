/*
 * Reports one serial number and derives presence from the same value, asking the answer service
 * again for each of the two.
 */
#include "components/component_mlb.hpp"

#include "platform/platform.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {

pv::Value ComponentMLB::serialNumber() { return stringOrNull(platform::answers().copyAnswer("MLBSerialNumber")); }

bool ComponentMLB::isPresent() { return isValidSerialNumber(serialNumber()); }

void ComponentMLB::populateAttributes(pv::Value& attributes) { attributes.set("serialNumber", serialNumber()); }

}  // namespace diag
