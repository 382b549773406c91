// Wi-Fi: the hardware address and the wireless board's serial number; present
// when the Wi-Fi manager sees at least one Wi-Fi device.
#pragma once

#include <cstdint>

#include "reporter/component_base.hpp"

namespace diag {

// The Wi-Fi device count when the Wi-Fi manager cannot be reached.
inline constexpr std::int64_t DAWiFiDeviceCountUnknown = -1;

class ComponentWiFi : public ComponentBase {
public:
    // The number of Wi-Fi devices (u64), or DAWiFiDeviceCountUnknown (i64).
    pv::Value wifiDeviceCount();
    // YES when the count, read as a signed 32-bit integer, is above 0.
    bool isPresent() override;
    // The "WifiAddress" answer, or null.
    pv::Value wifiAddress();
    // The "WirelessBoardSnum" answer as it is, or none.
    pv::Value serialNumber();
    // "wifiAddress", then "serialNumber".
    void populateAttributes(pv::Value& attributes) override;
};

}  // namespace diag
