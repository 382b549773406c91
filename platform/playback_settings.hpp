// The playback settings service's shared settings.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

class PlaybackSettings {
public:
    virtual ~PlaybackSettings() = default;
    // What the current platform hands out when it lacks this service.
    static PlaybackSettings& standIn();
    // The audio output format setting (0 stereo LPCM, 1 AC-3 or stereo LPCM,
    // 2 auto-detect; the service may answer other values), or none when the
    // settings cannot be read.
    virtual std::optional<std::int64_t> audioOutputFormat() = 0;
};

}  // namespace platform
