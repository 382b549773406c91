// The profile member of the Wi-Fi manager library, "wifi" (devices/README.md),
// checked here and kept whole for the dynamic library loader.
#include "platform/dynamic_library.hpp"
#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"

namespace sim {
namespace {

// More devices than any device has; a profile asking for more is a mistake.
constexpr std::int64_t kMostWiFiDevices = 1024;

// Null returns early as a pass, so it stays distinct from 0, which is also accepted but goes
// through the integer check.
diag::Status checkDevices(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (v.isNull()) return {};
    if (!(check = checkInteger(v, path))) return check;
    // The limit is compared as unsigned, so the sign is tested first, and only where the number
    // type has one. 1024 passes; 1025 and -1 are refused.
    const bool negative = pv::isSignedType(v.numberType()) && v.asI64() < 0;
    if (negative || v.asU64() > static_cast<std::uint64_t>(kMostWiFiDevices)) {
        return failAt(path, "expected a device count from 0 to 1024, or null for no device list");
    }
    return {};
}

// An empty array passes, and so does the same name given twice. The first element that is neither
// entry point ends the check and is reported under its own index.
diag::Status checkEntryPoints(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (!(check = checkArray(v, path))) return check;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value name = v.at(i);
        const ProfilePath at = path / i;
        if (!(check = checkString(name, at))) return check;
        if (name.str() != platform::kWiFiManagerClientCreateName &&
            name.str() != platform::kWiFiManagerClientCopyDevicesName) {
            return failAt(at, "expected \"" + std::string(platform::kWiFiManagerClientCreateName) + "\" or \"" +
                                  std::string(platform::kWiFiManagerClientCopyDevicesName) + "\"");
        }
    }
    return {};
}

}  // namespace

// Every member is optional and is checked only if present. The first failure returns at once, so
// the context is changed only by a value that passed as a whole.
diag::Status loadWiFiMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"devices", "clientFails", "library", "unresolved"}))) return check;
    if (v.contains("devices") && !(check = checkDevices(v.get("devices"), path / "devices"))) return check;
    if (v.contains("clientFails") && !(check = checkBool(v.get("clientFails"), path / "clientFails"))) {
        return check;
    }
    if (v.contains("library")) {
        const pv::Value library = v.get("library");
        const ProfilePath at = path / "library";
        if (!(check = checkString(library, at))) return check;
        if (library.str() != "present" && library.str() != "missing") {
            return failAt(at, "expected \"present\" or \"missing\"");
        }
    }
    if (v.contains("unresolved") && !(check = checkEntryPoints(v.get("unresolved"), path / "unresolved"))) {
        return check;
    }
    // Stored as given: absent members are not filled in with defaults here, so whoever reads
    // "wifi" has to handle their absence.
    context.device.setMember("wifi", v);
    return {};
}

}  // namespace sim
