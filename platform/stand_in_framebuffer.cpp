// The framebuffer service of a platform that has none: no main display.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoFramebuffer final : public Framebuffer {
public:
    FramebufferRef mainDisplay() override { return 0; }
    std::optional<CanvasSize> canvasSize(FramebufferRef) override { return std::nullopt; }
};

}  // namespace

Framebuffer& framebuffer() {
    static NoFramebuffer instance;
    return instance;
}

}  // namespace platform::standin
