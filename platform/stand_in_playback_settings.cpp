// Playback settings of a platform that has none: nothing can be read.
#include "platform/playback_settings.hpp"

namespace platform {
namespace {

class NoPlaybackSettings final : public PlaybackSettings {
public:
    std::optional<std::int64_t> audioOutputFormat() override { return std::nullopt; }
};

}  // namespace

PlaybackSettings& PlaybackSettings::standIn() {
    static NoPlaybackSettings instance;
    return instance;
}

}  // namespace platform
