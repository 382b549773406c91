// The HID event system of the simulated device, from the profile's "hid"
// member: {"temperatureSensors": [{"locationID": N, "celsius": X or null}],
// "clientFails": BOOL, "servicesFail": BOOL}. Each sensor is a service with the
// properties "PrimaryUsagePage" 65280, "PrimaryUsage" 5 and "LocationID", and a
// temperature event when it has a temperature. Without the member the system
// has no services.
//
// Clients, lists and events are counted while they are live, so that a test
// can tell when a caller forgot to give one back.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/hid_event_system.hpp"
#include "platform/sim/device.hpp"

namespace sim {

struct HIDLiveHandles {
    std::size_t clients = 0;
    std::size_t lists = 0;
    std::size_t events = 0;
    std::size_t total() const noexcept { return clients + lists + events; }
};

class SimHIDEventSystem final : public platform::HIDEventSystem {
public:
    // `member` gives the current "hid" member, or none.
    SimHIDEventSystem(FaultInjector& faults, std::function<pv::Value()> member);
    ~SimHIDEventSystem() override;

    HIDLiveHandles live() const;

    platform::Handle createClient() override;
    void setMatching(platform::Handle client, const pv::Value& matching) override;
    // A client without a description sees every service; one with a
    // description sees the services whose properties equal each criterion.
    platform::Handle copyServices(platform::Handle client) override;
    std::size_t serviceCount(platform::Handle list) override;
    platform::Handle serviceAt(platform::Handle list, std::size_t index) override;
    pv::Value copyServiceProperty(platform::Handle service, std::string_view key) override;
    platform::Handle copyServiceEvent(platform::Handle service, std::int64_t type) override;
    double eventFloatValue(platform::Handle event, std::uint32_t field) override;
    void release(platform::Handle object) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
