// The display service: the main display the device drives, with its current
// mode and its refresh rate.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

struct DisplayMode {
    std::uint64_t width;
    std::uint64_t height;
};

class Display {
public:
    virtual ~Display() = default;
    // None while the display has no current mode.
    virtual std::optional<DisplayMode> currentMode() = 0;
    // The refresh rate property, which holds the frame period in seconds
    // (1/60 for a 60 Hz mode), not a frequency.
    virtual double refreshRate() = 0;
};

class DisplayService {
public:
    virtual ~DisplayService() = default;
    // What the current platform hands out when it lacks this service.
    static DisplayService& standIn();
    // Null when the device drives no display.
    virtual std::shared_ptr<Display> mainDisplay() = 0;
};

}  // namespace platform
