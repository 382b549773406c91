/*
 * Answers display queries from a value fetched anew on each call. An injected fault, a member that
 * is not a dictionary, a handle other than kMainDisplay, or a width or height that is not a number
 * gives 0 or no size.
 */
#include "platform/sim/sim_framebuffer.hpp"

namespace sim {

platform::FramebufferRef SimFramebuffer::mainDisplay() {
    if (faults_.shouldFail("framebuffer.mainDisplay")) return 0;
    return framebuffer_().isDictionary() ? kMainDisplay : 0;
}

std::optional<platform::CanvasSize> SimFramebuffer::canvasSize(platform::FramebufferRef framebuffer) {
    if (faults_.shouldFail("framebuffer.canvasSize")) return std::nullopt;
    if (framebuffer != kMainDisplay) return std::nullopt;
    const pv::Value size = framebuffer_().get("canvasSize");
    const pv::Value width = size.get("width");
    const pv::Value height = size.get("height");
    if (!width.isNumber() || !height.isNumber()) return std::nullopt;
    return platform::CanvasSize{width.asF64(), height.asF64()};
}

}  // namespace sim
