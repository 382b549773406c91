/*
 * Searches the registry for either of two device names, trying the second only when the first is
 * not found, and reports the address as a string or null.
 */
#include "components/component_bluetooth.hpp"

#include "platform/platform.hpp"
#include "platform/registry_helpers.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {

bool ComponentBluetooth::isPresent() {
    return platform::findDeviceWithName("bluetooth") || platform::findDeviceWithName("vellin-bt");
}

pv::Value ComponentBluetooth::bluetoothAddress() {
    return stringOrNull(platform::answers().copyAnswer("BluetoothAddress"));
}

void ComponentBluetooth::populateAttributes(pv::Value& attributes) {
    attributes.set("bluetoothAddress", bluetoothAddress());
}

}  // namespace diag
