// The profile members of the display and audio output services: "display",
// "audioSession", "playback" and "framebuffer" (devices/README.md). Each is
// checked here and kept whole for its service (sim::Device::member).
#include <cmath>

#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {
namespace {

// Accepts integers from 0 up. The sign is looked at only for signed number types, so an unsigned
// value too large for 64 signed bits is never judged by its signed reading.
diag::Status checkCount(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (!(check = checkInteger(v, path))) return check;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) return failAt(path, "cannot be negative");
    return {};
}

diag::Status checkSize(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (!(check = checkNumber(v, path))) return check;
    // The isfinite test is needed besides the comparison: NaN < 0 is false, so NaN would otherwise
    // pass, as would positive infinity. Fractions such as 0.5 are accepted.
    if (!std::isfinite(v.asF64()) || v.asF64() < 0) return failAt(path, "expected a finite size of 0 or more");
    return {};
}

// A key the object lacks is skipped, not an error. The first bad count ends the loop, and its
// message points at that key, not at the whole object.
diag::Status checkOptionalCounts(const pv::Value& v, const ProfilePath& path,
                                 std::initializer_list<std::string_view> keys) {
    diag::Status check;
    for (std::string_view key : keys) {
        if (v.contains(key) && !(check = checkCount(v.get(key), path / key))) return check;
    }
    return {};
}

}  // namespace

// As in the other loaders here, the value is stored only after all checks pass, so a failed load
// leaves the device's earlier member as it was.
diag::Status loadDisplayMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"width", "height", "refreshRate"}))) return check;
    // True when exactly one of the two is there: {"width": 750} alone fails, while an object with
    // neither goes on.
    if (v.contains("width") != v.contains("height")) {
        return failAt(path, "\"width\" and \"height\" make the current mode: give both or neither");
    }
    if (!(check = checkOptionalCounts(v, path, {"width", "height"}))) return check;
    if (v.contains("refreshRate")) {
        const pv::Value period = v.get("refreshRate");
        const ProfilePath at = path / "refreshRate";
        if (!(check = checkNumber(period, at))) return check;
        // The value is a period, not a frequency, so a 60 Hz display gives 1/60. Zero is allowed.
        if (!std::isfinite(period.asF64()) || period.asF64() < 0) {
            return failAt(at, "expected the frame period in seconds (1/60 is 0.016666666666666666), 0 or more");
        }
    }
    context.device.setMember("display", v);
    return {};
}

diag::Status loadAudioSessionMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"maximumInputNumberOfChannels", "maximumOutputNumberOfChannels"})) ||
        !(check = checkOptionalCounts(v, path, {"maximumInputNumberOfChannels", "maximumOutputNumberOfChannels"}))) {
        return check;
    }
    context.device.setMember("audioSession", v);
    return {};
}

diag::Status loadPlaybackMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // The || chain stops at the first failure and leaves it in check. Presence is tested before
    // the value is read, so a missing format is reported as missing. Unlike the channel counts,
    // the format may be negative, since only checkInteger is applied.
    if (!(check = checkObject(v, path, {"audioOutputFormat"})) ||
        !(check = checkRequired(v, path, "audioOutputFormat")) ||
        !(check = checkInteger(v.get("audioOutputFormat"), path / "audioOutputFormat"))) {
        return check;
    }
    context.device.setMember("playback", v);
    return {};
}

diag::Status loadFramebufferMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"canvasSize"}))) return check;
    // The canvas size may be left out, but once given it needs both width and height, each checked
    // under its own path.
    if (v.contains("canvasSize")) {
        const pv::Value size = v.get("canvasSize");
        const ProfilePath at = path / "canvasSize";
        if (!(check = checkObject(size, at, {"width", "height"}))) return check;
        for (std::string_view key : {"width", "height"}) {
            if (!(check = checkRequired(size, at, key)) || !(check = checkSize(size.get(key), at / key))) {
                return check;
            }
        }
    }
    context.device.setMember("framebuffer", v);
    return {};
}

}  // namespace sim
