// The framebuffer service of the simulated device, answering from the
// profile's "framebuffer" member: {"canvasSize": {"width": W, "height": H}}.
// With the member there is a main display, whose canvas size can be read when
// "canvasSize" is given; without it there is no main display.
#pragma once

#include <functional>

#include "platform/framebuffer.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimFramebuffer final : public platform::Framebuffer {
public:
    // The one framebuffer the simulated device has.
    static constexpr platform::FramebufferRef kMainDisplay = 0x3001;

    // `framebuffer` gives the current "framebuffer" member, or none.
    SimFramebuffer(FaultInjector& faults, std::function<pv::Value()> framebuffer)
        : faults_(faults), framebuffer_(std::move(framebuffer)) {}

    platform::FramebufferRef mainDisplay() override;
    std::optional<platform::CanvasSize> canvasSize(platform::FramebufferRef framebuffer) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> framebuffer_;
};

}  // namespace sim
