/*
 * Counts Wi-Fi devices through entry points looked up at run time, and reads the address and board
 * serial from the platform's answers. Presence follows from the count alone, so the two answers
 * are never consulted for it.
 */
#include "components/component_wifi.hpp"

#include "components/wifi_manager.hpp"
#include "platform/log_format.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {

pv::Value ComponentWiFi::wifiDeviceCount() {
    const std::optional<platform::WiFiManagerClientCreateFn> clientCreate = WiFiManagerClientCreateEntryPoint();
    if (!clientCreate) return pv::I64(DAWiFiDeviceCountUnknown);
    const platform::WiFiManagerClientRef client = (*clientCreate)(nullptr, 0);
    if (!client) {
        platform::diagLog(6, platform::DiagLevel::Error, "WiFiManagerClientCreate failed");
        return pv::I64(DAWiFiDeviceCountUnknown);
    }
    // Resolved only after a client exists; the two lookups can fail separately, and either failure
    // gives the unknown count.
    const std::optional<platform::WiFiManagerClientCopyDevicesFn> copyDevices =
        WiFiManagerClientCopyDevicesEntryPoint();
    if (!copyDevices) return pv::I64(DAWiFiDeviceCountUnknown);
    // No list means no devices. The client goes with the last reference to it.
    const pv::Value devices = (*copyDevices)(client);
    return pv::U64(devices.count());
}

// An unknown count of -1 fails this test just as 0 does, so an unreachable manager reads as
// absent.
bool ComponentWiFi::isPresent() { return wifiDeviceCount().asI32() > 0; }

pv::Value ComponentWiFi::wifiAddress() { return stringOrNull(platform::answers().copyAnswer("WifiAddress")); }

pv::Value ComponentWiFi::serialNumber() { return platform::answers().copyAnswer("WirelessBoardSnum"); }

void ComponentWiFi::populateAttributes(pv::Value& attributes) {
    attributes.set("wifiAddress", wifiAddress());
    attributes.set("serialNumber", serialNumber());
}

}  // namespace diag
