// Accessibility settings.
#pragma once

namespace platform {

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // What the current platform hands out when it lacks this service.
    static Accessibility& standIn();
    // The VoiceOver state: 0 is off, any other value on.
    virtual int voiceOverState() = 0;
};

}  // namespace platform
