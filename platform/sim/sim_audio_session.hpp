// The audio session of the simulated device, answering from the profile's
// "audioSession" member: {"maximumInputNumberOfChannels": N,
// "maximumOutputNumberOfChannels": N}. Without the member the process has no
// audio session.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio_session.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimAudioSessionService final : public platform::AudioSessionService {
public:
    // `session` gives the current "audioSession" member, or none.
    SimAudioSessionService(FaultInjector& faults, std::function<pv::Value()> session)
        : faults_(faults), session_(std::move(session)) {}

    // The session handed out keeps the channel counts of the moment it was
    // asked for.
    std::shared_ptr<platform::AudioSession> sharedInstance() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> session_;
};

}  // namespace sim
