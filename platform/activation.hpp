// The activation service: the device's activation record.
#pragma once

#include "pv/value.hpp"

namespace platform {

class Activation {
public:
    virtual ~Activation() = default;
    // What the current platform hands out when it lacks this service.
    static Activation& standIn();
    // A copy of the activation record (a dictionary with
    // "DeviceConfigurationFlags"), owned by the caller. On failure none, with
    // `error` set to a value whose description says why; none with `error`
    // left as it was when the device simply has no record.
    virtual pv::Value copyActivationRecord(pv::Value& error) = 0;
};

}  // namespace platform
