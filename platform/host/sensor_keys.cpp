/*
 * Maps sensor names to four-character keys and packs such a key into a 32-bit number.
 * namedSensorKey() only classifies; SensorKeys::next() adds the state that keeps keys unique, so
 * the order of its calls decides which sensor gets a contested key.
 */
#include "platform/host/sensor_keys.hpp"

#include <cstdio>

namespace host {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string namedSensorKey(std::string_view zoneOrChip, std::string_view label) {
    const std::string name = lower(zoneOrChip);
    const std::string tag = lower(label);
    // Decided before the other rules: an nvme sensor labelled "Sensor 1" gets no name here and is
    // numbered by next().
    if (name == "nvme") return tag.empty() || tag == "composite" ? "TNND" : "";
    if (startsWith(tag, "package id") || tag == "tctl" || tag == "tdie") return "TCPU";
    if (name == "x86_pkg_temp" || (startsWith(name, "cpu") && tag.empty())) return "TCPU";
    if (startsWith(name, "soc") && tag.empty()) return "TSOC";
    if ((name.find("gpu") != std::string::npos || name == "nouveau" || name == "radeon") &&
        (tag.empty() || tag == "edge")) {
        return "TGPU";
    }
    return "";
}

std::optional<std::string> SensorKeys::next(std::string_view zoneOrChip, std::string_view label) {
    std::string key = namedSensorKey(zoneOrChip, label);
    if (key.empty() || used_.count(key) != 0) {
        // The counter moves only when a number is given out, and stops at 100 once TS99 is taken.
        if (numbered_ > 99) return std::nullopt;
        char text[8];
        std::snprintf(text, sizeof text, "TS%02u", numbered_++);
        key = text;
    }
    used_.insert(key);
    return key;
}

std::int32_t locationOfKey(std::string_view key) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Short keys are padded with spaces and longer ones cut at four characters; "TCPU" gives
        // 0x54435055.
        const auto c = static_cast<unsigned char>(i < key.size() ? key[i] : ' ');
        value = value << 8 | c;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace host
