// Bluetooth: its address; present when a Bluetooth node is in the registry.
#pragma once

#include "reporter/component_base.hpp"

namespace diag {

class ComponentBluetooth : public ComponentBase {
public:
    // A device named "bluetooth", or else one named "vellin-bt".
    bool isPresent() override;
    // The "BluetoothAddress" answer, or null.
    pv::Value bluetoothAddress();
    // "bluetoothAddress".
    void populateAttributes(pv::Value& attributes) override;
};

}  // namespace diag
