// Playback settings of a platform that has none: nothing can be read.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoPlaybackSettings final : public PlaybackSettings {
public:
    std::optional<std::int64_t> audioOutputFormat() override { return std::nullopt; }
};

}  // namespace

PlaybackSettings& playbackSettings() {
    static NoPlaybackSettings instance;
    return instance;
}

}  // namespace platform::standin
