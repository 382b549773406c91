// The playback settings of the simulated device, answering from the profile's
// "playback" member: {"audioOutputFormat": N}. Without the member the settings
// cannot be read.
#pragma once

#include <functional>

#include "platform/playback_settings.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimPlaybackSettings final : public platform::PlaybackSettings {
public:
    // `playback` gives the current "playback" member, or none.
    SimPlaybackSettings(FaultInjector& faults, std::function<pv::Value()> playback)
        : faults_(faults), playback_(std::move(playback)) {}

    std::optional<std::int64_t> audioOutputFormat() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> playback_;
};

}  // namespace sim
