// The audio session of a platform that has none: no shared instance.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoAudioSession final : public AudioSessionService {
public:
    std::shared_ptr<AudioSession> sharedInstance() override { return nullptr; }
};

}  // namespace

AudioSessionService& audioSession() {
    static NoAudioSession instance;
    return instance;
}

}  // namespace platform::standin
