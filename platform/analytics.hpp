// The analytics service. Events are sent lazily: the sender hands over a
// payload builder, and the service decides per event whether it takes it and
// whether (and when) it asks the builder for the payload. Optional on a device.
#pragma once

#include <functional>
#include <string_view>

#include "pv/value.hpp"

namespace platform {

class Analytics {
public:
    virtual ~Analytics() = default;
    // What the current platform hands out when it lacks this service: send-lazily
    // is unavailable, no event is used and none is taken.
    static Analytics& standIn();
    // Whether the send-lazily operation exists on the device; nothing may be
    // sent when it does not.
    virtual bool sendEventLazilyAvailable() = 0;
    // Whether the service currently collects the event.
    virtual bool isEventUsed(std::string_view event) = 0;
    // True when the event was taken. The service calls `builder` at most once,
    // only for an event it takes, and may do so at once, later, or never; the
    // builder must therefore own everything it needs.
    virtual bool sendEventLazily(std::string_view event, std::function<pv::Value()> builder) = 0;
};

}  // namespace platform
