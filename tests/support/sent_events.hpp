// The analytics events a simulated device has sent, read back from the
// events file its analytics service writes (STATE/analytics/events.jsonl)
// and from the lines it has gathered for that file and not yet written.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/device.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "pv/value.hpp"
#include "support/sim_fixture.hpp"

struct SentEvent {
    std::string name;
    pv::Value payload;
};

// The events in the order they were sent.
inline std::vector<SentEvent> sentEvents(const sim::Device& device) {
    std::vector<SentEvent> events;
    for (const pv::Value& line :
         readJsonLines(device.stateDir() + "/analytics/events.jsonl", device.analytics().unwrittenLines())) {
        events.push_back({line.get("event").str(), line.get("payload")});
    }
    return events;
}

inline std::vector<std::string> eventNames(const std::vector<SentEvent>& events) {
    std::vector<std::string> out;
    for (const SentEvent& e : events) out.push_back(e.name);
    return out;
}
