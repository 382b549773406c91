// The device's flash storage: data capacity and free space as decimal text,
// the storage controller's serial number and the storage library's service
// health summary. Always present.
#pragma once

#include "reporter/component_base.hpp"

namespace diag {

class ComponentStorage : public ComponentBase {
public:
    bool isPresent() override;
    // "nandCapacity", "nandAvailable", "nandTotalDiskCapacity", "serialNumber"
    // (each a string or null) and "nandInfo" (absent when the library gives
    // no summary), in that order.
    void populateAttributes(pv::Value& attributes) override;

    // Total blocks x block size of "/", in bytes; null when the statistics
    // cannot be read.
    pv::Value dataCapacity() const;
    // The "DiskUsage" answer's available data space and total disk capacity;
    // null when the answer or the entry is missing.
    pv::Value dataAvailable() const;
    pv::Value totalDiskCapacity() const;
    // The "Serial Number" of the first controller class that has one; null
    // when none has, or when its bytes are not UTF-8.
    pv::Value serialNumber() const;
};

}  // namespace diag
