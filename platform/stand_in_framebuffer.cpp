// The framebuffer service of a platform that has none: no main display.
#include "platform/framebuffer.hpp"

namespace platform {
namespace {

class NoFramebuffer final : public Framebuffer {
public:
    FramebufferRef mainDisplay() override { return 0; }
    std::optional<CanvasSize> canvasSize(FramebufferRef) override { return std::nullopt; }
};

}  // namespace

Framebuffer& Framebuffer::standIn() {
    static NoFramebuffer instance;
    return instance;
}

}  // namespace platform
