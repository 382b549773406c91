// Accessibility settings.
#pragma once

namespace platform {

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The VoiceOver state: 0 is off, any other value on.
    virtual int voiceOverState() = 0;
};

}  // namespace platform
