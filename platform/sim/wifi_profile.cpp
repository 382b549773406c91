// The profile member of the Wi-Fi manager library, "wifi" (devices/README.md),
// checked here and kept whole for the dynamic library loader.
#include "platform/dynamic_library.hpp"
#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {
namespace {

// More devices than any device has; a profile asking for more is a mistake.
constexpr std::int64_t kMostWiFiDevices = 1024;

bool checkDevices(const pv::Value& v, const std::string& path, std::string& error) {
    if (v.isNull()) return true;
    if (!checkInteger(v, path, error)) return false;
    const bool negative = pv::isSignedType(v.numberType()) && v.asI64() < 0;
    if (negative || v.asU64() > static_cast<std::uint64_t>(kMostWiFiDevices)) {
        return failAt(error, path, "expected a device count from 0 to 1024, or null for no device list");
    }
    return true;
}

bool checkEntryPoints(const pv::Value& v, const std::string& path, std::string& error) {
    if (!checkArray(v, path, error)) return false;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value name = v.at(i);
        const std::string at = pointerTo(path, i);
        if (!checkString(name, at, error)) return false;
        if (name.str() != platform::kWiFiManagerClientCreateName &&
            name.str() != platform::kWiFiManagerClientCopyDevicesName) {
            return failAt(error, at,
                          "expected \"" + std::string(platform::kWiFiManagerClientCreateName) + "\" or \"" +
                              std::string(platform::kWiFiManagerClientCopyDevicesName) + "\"");
        }
    }
    return true;
}

}  // namespace

bool loadWiFiMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"devices", "clientFails", "library", "unresolved"}, error)) return false;
    if (v.contains("devices") && !checkDevices(v.get("devices"), pointerTo(path, "devices"), error)) return false;
    if (v.contains("clientFails") && !checkBool(v.get("clientFails"), pointerTo(path, "clientFails"), error)) {
        return false;
    }
    if (v.contains("library")) {
        const pv::Value library = v.get("library");
        const std::string at = pointerTo(path, "library");
        if (!checkString(library, at, error)) return false;
        if (library.str() != "present" && library.str() != "missing") {
            return failAt(error, at, "expected \"present\" or \"missing\"");
        }
    }
    if (v.contains("unresolved") && !checkEntryPoints(v.get("unresolved"), pointerTo(path, "unresolved"), error)) {
        return false;
    }
    context.device.setMember("wifi", v);
    return true;
}

}  // namespace sim
