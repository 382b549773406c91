// The platform audio session: the shared instance's channel limits.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class AudioSession {
public:
    virtual ~AudioSession() = default;
    virtual std::int64_t maximumInputNumberOfChannels() = 0;
    virtual std::int64_t maximumOutputNumberOfChannels() = 0;
};

class AudioSessionService {
public:
    virtual ~AudioSessionService() = default;
    // What the current platform hands out when it lacks this service.
    static AudioSessionService& standIn();
    // Null when the process has no audio session.
    virtual std::shared_ptr<AudioSession> sharedInstance() = 0;
};

}  // namespace platform
