// The main logic board: its serial number; present when that serial number
// is plausible.
#pragma once

#include "reporter/component_base.hpp"

namespace diag {

class ComponentMLB : public ComponentBase {
public:
    // The "MLBSerialNumber" answer, or null.
    pv::Value serialNumber();
    // isValidSerialNumber of serialNumber.
    bool isPresent() override;
    // "serialNumber".
    void populateAttributes(pv::Value& attributes) override;
};

}  // namespace diag
