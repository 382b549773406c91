// Analytics of the simulated device, from the profile's "analytics" member:
// {"available": BOOL, "declined": [EVENT NAME...], "builderTiming": "now" |
// "later" | "never"}. Without the member, send-lazily is unavailable.
//
// An event is taken when send-lazily is available, the event is not declined
// and no injected fault fails the call ("analytics.sendEventLazily"). When
// its payload builder runs depends on "builderTiming": "now" (the default)
// during the send, "later" when the device is flushed or destroyed, "never"
// not at all. Every taken event whose builder gave a dictionary is appended to
// analytics/events.jsonl in the state directory as one line
// {"event": NAME, "payload": {...}}, the payload in typed JSON. A line is
// appended whole or not at all; a link anywhere below the state directory is
// not followed; a line that cannot be written is noted in the device's write
// failures.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/write_failures.hpp"

namespace sim {

class SimAnalytics final : public platform::Analytics {
public:
    // `member` gives the current "analytics" member, or none; events go to
    // `stateDir`/analytics/events.jsonl.
    SimAnalytics(FaultInjector& faults, WriteFailures& failures, std::function<pv::Value()> member,
                 std::filesystem::path stateDir);
    // Builders still held back get their turn: a taken event is not lost
    // because the device went away first.
    ~SimAnalytics() override;
    SimAnalytics(const SimAnalytics&) = delete;
    SimAnalytics& operator=(const SimAnalytics&) = delete;

    bool sendEventLazilyAvailable() override;
    bool isEventUsed(std::string_view event) override;
    bool sendEventLazily(std::string_view event, std::function<pv::Value()> builder) override;

    // Runs the builders held back by "later", in the order their events were
    // taken, and records their events.
    void flush();
    // Builders waiting for a flush.
    std::size_t pending() const;
    const std::filesystem::path& eventsPath() const noexcept { return eventsPath_; }

private:
    void record(std::string_view event, std::function<pv::Value()>& builder);

    FaultInjector& faults_;
    WriteFailures& failures_;
    std::string stateDir_;
    std::function<pv::Value()> member_;
    std::filesystem::path eventsPath_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::function<pv::Value()>>> pending_;
};

}  // namespace sim
