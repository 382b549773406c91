// The audio session of a platform that has none: no shared instance.
#include "platform/audio_session.hpp"

namespace platform {
namespace {

class NoAudioSession final : public AudioSessionService {
public:
    std::shared_ptr<AudioSession> sharedInstance() override { return nullptr; }
};

}  // namespace

AudioSessionService& AudioSessionService::standIn() {
    static NoAudioSession instance;
    return instance;
}

}  // namespace platform
