// The HID event system: clients that see the HID services matching a
// description, the services' properties, and their current events.
//
// Clients, service lists and events are handles that the caller gives back
// with release(). A service handle is borrowed from the list it came from and
// stays usable until that list is released. A zero handle means none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/types.hpp"
#include "pv/value.hpp"

namespace platform {

// Event type 15 carries a temperature.
inline constexpr std::int64_t kHIDEventTypeTemperature = 15;
// Field numbers hold the event type in their upper 16 bits; field 0 of a
// temperature event is its level in degrees Celsius.
inline constexpr std::uint32_t kHIDEventFieldTemperatureLevel = static_cast<std::uint32_t>(kHIDEventTypeTemperature)
                                                                << 16;

class HIDEventSystem {
public:
    virtual ~HIDEventSystem() = default;
    // What the current platform hands out when it lacks this service.
    static HIDEventSystem& standIn();

    // A new client made with the default allocator, or 0.
    virtual Handle createClient() = 0;
    // Which services the client sees: a dictionary of criteria.
    virtual void setMatching(Handle client, const pv::Value& matching) = 0;
    // The client's matching services as a new list, or 0.
    virtual Handle copyServices(Handle client) = 0;
    // The services of a list: how many, and one by index (0 past the end).
    virtual std::size_t serviceCount(Handle list) = 0;
    virtual Handle serviceAt(Handle list, std::size_t index) = 0;
    // One property of a service, owned by the caller, or none.
    virtual pv::Value copyServiceProperty(Handle service, std::string_view key) = 0;
    // The service's current event of a type (no matching event, options 0),
    // as a new handle, or 0 when it has none.
    virtual Handle copyServiceEvent(Handle service, std::int64_t type) = 0;
    // A floating-point field of an event; 0 for a field it does not carry.
    virtual double eventFloatValue(Handle event, std::uint32_t field) = 0;
    // Gives back a client, list or event.
    virtual void release(Handle object) = 0;
};

}  // namespace platform
