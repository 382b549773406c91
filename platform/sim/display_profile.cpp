// The profile members of the display and audio output services: "display",
// "audioSession", "playback" and "framebuffer" (devices/README.md). Each is
// checked here and kept whole for its service (sim::Device::member).
#include <cmath>

#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {
namespace {

bool checkCount(const pv::Value& v, const std::string& path, std::string& error) {
    if (!checkInteger(v, path, error)) return false;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) return failAt(error, path, "cannot be negative");
    return true;
}

bool checkSize(const pv::Value& v, const std::string& path, std::string& error) {
    if (!checkNumber(v, path, error)) return false;
    if (!std::isfinite(v.asF64()) || v.asF64() < 0) return failAt(error, path, "expected a finite size of 0 or more");
    return true;
}

bool checkOptionalCounts(const pv::Value& v, const std::string& path, std::initializer_list<std::string_view> keys,
                         std::string& error) {
    for (std::string_view key : keys) {
        if (v.contains(key) && !checkCount(v.get(key), pointerTo(path, key), error)) return false;
    }
    return true;
}

}  // namespace

bool loadDisplayMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"width", "height", "refreshRate"}, error)) return false;
    if (v.contains("width") != v.contains("height")) {
        return failAt(error, path, "\"width\" and \"height\" make the current mode: give both or neither");
    }
    if (!checkOptionalCounts(v, path, {"width", "height"}, error)) return false;
    if (v.contains("refreshRate")) {
        const pv::Value period = v.get("refreshRate");
        const std::string at = pointerTo(path, "refreshRate");
        if (!checkNumber(period, at, error)) return false;
        if (!std::isfinite(period.asF64()) || period.asF64() < 0) {
            return failAt(error, at, "expected the frame period in seconds (1/60 is 0.016666666666666666), 0 or more");
        }
    }
    context.device.setMember("display", v);
    return true;
}

bool loadAudioSessionMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"maximumInputNumberOfChannels", "maximumOutputNumberOfChannels"}, error) ||
        !checkOptionalCounts(v, path, {"maximumInputNumberOfChannels", "maximumOutputNumberOfChannels"}, error)) {
        return false;
    }
    context.device.setMember("audioSession", v);
    return true;
}

bool loadPlaybackMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"audioOutputFormat"}, error) || !checkRequired(v, path, "audioOutputFormat", error) ||
        !checkInteger(v.get("audioOutputFormat"), pointerTo(path, "audioOutputFormat"), error)) {
        return false;
    }
    context.device.setMember("playback", v);
    return true;
}

bool loadFramebufferMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"canvasSize"}, error)) return false;
    if (v.contains("canvasSize")) {
        const pv::Value size = v.get("canvasSize");
        const std::string at = pointerTo(path, "canvasSize");
        if (!checkObject(size, at, {"width", "height"}, error)) return false;
        for (std::string_view key : {"width", "height"}) {
            if (!checkRequired(size, at, key, error) || !checkSize(size.get(key), pointerTo(at, key), error)) {
                return false;
            }
        }
    }
    context.device.setMember("framebuffer", v);
    return true;
}

}  // namespace sim
