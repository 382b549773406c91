/*
 * Builds a new session object from the profile's member on each request, so two calls to
 * sharedInstance give two distinct objects and nothing is shared between them.
 */
#include "platform/sim/sim_audio_session.hpp"

namespace sim {
namespace {

class SimAudioSession final : public platform::AudioSession {
public:
    SimAudioSession(std::int64_t input, std::int64_t output) : input_(input), output_(output) {}

    std::int64_t maximumInputNumberOfChannels() override { return input_; }
    std::int64_t maximumOutputNumberOfChannels() override { return output_; }

private:
    std::int64_t input_;
    std::int64_t output_;
};

}  // namespace

std::shared_ptr<platform::AudioSession> SimAudioSessionService::sharedInstance() {
    if (faults_.shouldFail("audioSession.sharedInstance")) return nullptr;
    const pv::Value session = session_();
    // Null stands for an injected fault and for a missing member alike; the caller cannot tell
    // them apart.
    if (!session.isDictionary()) return nullptr;
    return std::make_shared<SimAudioSession>(session.get("maximumInputNumberOfChannels").asI64(),
                                             session.get("maximumOutputNumberOfChannels").asI64());
}

}  // namespace sim
