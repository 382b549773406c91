// The profile members of the system services: "accessibility",
// "persistentIds", "deviceInfo", "installedVersion", "bundle", "userLog",
// "fileAttributes" and "systemInformation" (devices/README.md). Each is
// checked here and kept for its service (sim::Device::member); dates are kept
// as date values and item paths in the form itemPathKey() gives.
#include <charconv>
#include <limits>

#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_members.hpp"
#include "platform/sim/sim_file_attributes.hpp"

namespace sim {
namespace {

bool checkInt32(const pv::Value& v, const std::string& path, std::string& error) {
    if (!checkInteger(v, path, error)) return false;
    const bool fits = pv::isSignedType(v.numberType())
                          ? v.asI64() >= std::numeric_limits<std::int32_t>::min() &&
                                v.asI64() <= std::numeric_limits<std::int32_t>::max()
                          : v.asU64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return fits || failAt(error, path, "does not fit in a 32-bit integer");
}

bool checkOptionalStrings(const pv::Value& v, const std::string& path, std::initializer_list<std::string_view> keys,
                          std::string& error) {
    for (std::string_view key : keys) {
        if (v.contains(key) && !checkString(v.get(key), pointerTo(path, key), error)) return false;
    }
    return true;
}

// The optional date members of `v`, copied into `kept` as date values.
bool keepDates(const pv::Value& v, const std::string& path, std::initializer_list<std::string_view> keys,
               pv::Value& kept, std::string& error) {
    for (std::string_view key : keys) {
        if (!v.contains(key)) continue;
        double seconds = 0;
        if (!checkDate(v.get(key), pointerTo(path, key), seconds, error)) return false;
        kept.set(key, pv::Date(seconds));
    }
    return true;
}

}  // namespace

bool loadAccessibilityMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"voiceOver"}, error)) return false;
    if (v.contains("voiceOver") && !checkInt32(v.get("voiceOver"), pointerTo(path, "voiceOver"), error)) return false;
    context.device.setMember("accessibility", v);
    return true;
}

bool loadPersistentIdsMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [kind, id] : v.entries()) {
        const std::string at = pointerTo(path, kind);
        int number = 0;
        const auto [end, ec] = std::from_chars(kind.data(), kind.data() + kind.size(), number);
        // Canonical decimal only, so that each kind has one spelling.
        if (ec != std::errc() || end != kind.data() + kind.size() || number < 0 || std::to_string(number) != kind) {
            return failAt(error, at, "\"" + kind + "\" is not a kind number (\"0\", \"1\", ...)");
        }
        if (!checkString(id, at, error)) return false;
    }
    context.device.setMember("persistentIds", v);
    return true;
}

bool loadDeviceInfoMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"systemVersion"}, error) || !checkOptionalStrings(v, path, {"systemVersion"}, error)) {
        return false;
    }
    context.device.setMember("deviceInfo", v);
    return true;
}

bool loadInstalledVersionMember(const pv::Value& v, const std::string& path, ProfileContext& context,
                                std::string& error) {
    if (!checkObject(v, path, {"ProductVersion", "BuildVersion", "ProductName"}, error) ||
        !checkOptionalStrings(v, path, {"ProductVersion", "BuildVersion", "ProductName"}, error)) {
        return false;
    }
    context.device.setMember("installedVersion", v);
    return true;
}

bool loadBundleMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    // The extension's information dictionary: any key, any value.
    if (!checkDictionary(v, path, error)) return false;
    context.device.setMember("bundle", v);
    return true;
}

bool loadUserLogMember(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"restoreDate", "updateDate"}, error)) return false;
    pv::Value kept = pv::Dictionary();
    if (!keepDates(v, path, {"restoreDate", "updateDate"}, kept, error)) return false;
    context.device.setMember("userLog", kept);
    return true;
}

bool loadFileAttributesMember(const pv::Value& v, const std::string& path, ProfileContext& context,
                              std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    pv::Value kept = pv::Dictionary();
    for (const auto& [itemPath, attributes] : v.entries()) {
        const std::string at = pointerTo(path, itemPath);
        if (itemPath.empty() || itemPath.front() != '/') {
            return failAt(error, at, "\"" + itemPath + "\" is not an absolute path");
        }
        const std::string key(itemPathKey(itemPath));
        if (kept.contains(key)) return failAt(error, at, "names the same item as an earlier path");
        if (!checkObject(attributes, at, {"creationDate"}, error)) return false;
        pv::Value item = pv::Dictionary();
        if (!keepDates(attributes, at, {"creationDate"}, item, error)) return false;
        kept.set(key, item);
    }
    context.device.setMember("fileAttributes", kept);
    return true;
}

bool loadSystemInformationMember(const pv::Value& v, const std::string& path, ProfileContext& context,
                                 std::string& error) {
    if (!checkObject(v, path, {"fails"}, error)) return false;
    if (v.contains("fails")) {
        const std::string listPath = pointerTo(path, "fails");
        const pv::Value list = v.get("fails");
        if (!checkArray(list, listPath, error)) return false;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const std::string at = pointerTo(listPath, i);
            const pv::Value name = list.at(i);
            if (!checkArray(name, at, error)) return false;
            if (name.count() == 0) return failAt(error, at, "expected a name of one or more integers ([1, 21])");
            for (std::size_t j = 0; j < name.count(); ++j) {
                if (!checkInt32(name.at(j), pointerTo(at, j), error)) return false;
            }
        }
    }
    context.device.setMember("systemInformation", v);
    return true;
}

}  // namespace sim
