// The framebuffer service: the main display's framebuffer and its canvas size.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Owned by the service: callers never release it. 0 means none.
using FramebufferRef = std::uint32_t;

struct CanvasSize {
    double width;
    double height;
};

class Framebuffer {
public:
    virtual ~Framebuffer() = default;
    // What the current platform hands out when it lacks this service.
    static Framebuffer& standIn();
    // The main display's framebuffer, or 0 when there is none.
    virtual FramebufferRef mainDisplay() = 0;
    // None when the size cannot be read.
    virtual std::optional<CanvasSize> canvasSize(FramebufferRef framebuffer) = 0;
};

}  // namespace platform
