// The display the device drives and its audio output: the connected sink's
// identity as the AV output service reads it, the current display mode and
// refresh, the audio output format setting and the audio session's channel
// limits.
#pragma once

#include <memory>

#include "platform/audio_session.hpp"
#include "platform/av_service_ref.hpp"
#include "platform/display_service.hpp"
#include "platform/framebuffer.hpp"
#include "reporter/component_base.hpp"

namespace diag {

class ComponentDisplay : public ComponentBase {
public:
    // Captures the main display and the audio session for the reporter's life;
    // either may be null.
    ComponentDisplay();

    // YES when the display port test holds or a device named "lcd" or "edp"
    // exists; every test runs whatever the earlier ones found.
    bool isPresent() override;
    // The thirteen attributes, from "productID" to
    // "maximumOutputNumberOfChannels".
    void populateAttributes(pv::Value& attributes) override;

    const std::shared_ptr<platform::Display>& mainDisplay() const noexcept { return mainDisplay_; }
    const std::shared_ptr<platform::AudioSession>& audioSession() const noexcept { return audioSession_; }

    // The sink's properties; the null value without a sink or the property.
    pv::Value productID() const;
    pv::Value manufacturerPNPID() const;
    pv::Value product() const;
    pv::Value physicalAddress() const;
    pv::Value weekOfManufacture() const;
    pv::Value yearOfManufacture() const;

    // Numbers, 0 without a display: width and height u64, the refresh rate
    // (the frame period in seconds) f64.
    pv::Value width() const;
    pv::Value height() const;
    pv::Value refreshRate() const;
    // Frames per second rounded to the nearest whole number, i32; 0 for a
    // period that is not above 0.
    pv::Value scanRate() const;

    // "StereoLPCM", "AC3OrStereoLPCM", "AutoDetect", or null.
    pv::Value audioOutputFormatPreference() const;
    // i64 numbers, 0 without a session.
    pv::Value maximumInputNumberOfChannels() const;
    pv::Value maximumOutputNumberOfChannels() const;

    // A new reference to the AV service of the device's own output, released
    // when the caller lets it go; empty when there is none.
    platform::AVServiceReference createAVServiceRef() const;

    // Not reported. Reads the "default" and "zoomed" display areas and the
    // main display's canvas size, and answers NO whatever they hold.
    bool zoomed() const;

private:
    pv::Value avProperty(std::string_view key) const;

    std::shared_ptr<platform::Display> mainDisplay_;
    std::shared_ptr<platform::AudioSession> audioSession_;
};

// The framebuffer service's main-display framebuffer, or 0 when it has none.
platform::FramebufferRef getMobileFrameBuffer();

}  // namespace diag
