// The purgeable-space service: how much space of a volume the system could
// reclaim, itemized. Optional on a device.
#pragma once

#include "pv/value.hpp"

namespace platform {

class PurgeableSpace {
public:
    virtual ~PurgeableSpace() = default;
    // What the current platform hands out when it lacks this service.
    static PurgeableSpace& standIn();
    // False when the device does not offer the itemizing operation.
    virtual bool itemizedPurgeableSpaceAvailable() = 0;
    // The itemized figures for the volume that `info` names
    // ({"CACHE_DELETE_VOLUME": PATH}), owned by the caller, or none.
    virtual pv::Value copyItemizedPurgeableSpace(const pv::Value& info) = 0;
};

}  // namespace platform
