// The device-information service. It may only be asked on the main queue
// (platform/main_queue.hpp); asked elsewhere it need not answer.
#pragma once

#include "pv/value.hpp"

namespace platform {

class DeviceInformation {
public:
    virtual ~DeviceInformation() = default;
    // What the current platform hands out when it lacks this service.
    static DeviceInformation& standIn();
    // The operating-system version (a string), or none.
    virtual pv::Value copyOperatingSystemVersion() = 0;
};

}  // namespace platform
