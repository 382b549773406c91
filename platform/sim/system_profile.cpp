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

// Accepts an integer in the range of a signed 32-bit number. The comparison follows the number's
// own signedness: a huge unsigned value read as signed could turn negative and seem to fit, so
// unsigned values are compared as unsigned, against the upper limit alone. 2147483647 passes in
// either form and 2147483648 in neither.
diag::Status checkInt32(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    // A good status converts to true, so the assignment inside the condition keeps the result and
    // returns it only on failure. The loaders below use the same idiom.
    if (!(check = checkInteger(v, path))) return check;
    const bool fits = pv::isSignedType(v.numberType())
                          ? v.asI64() >= std::numeric_limits<std::int32_t>::min() &&
                                v.asI64() <= std::numeric_limits<std::int32_t>::max()
                          : v.asU64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (!fits) return failAt(path, "does not fit in a 32-bit integer");
    return {};
}

// Absent keys are skipped, so leaving one out is no error, while a key that is present must pass
// checkString(). The first failure ends the loop, and its path includes the key.
diag::Status checkOptionalStrings(const pv::Value& v, const ProfilePath& path,
                                  std::initializer_list<std::string_view> keys) {
    diag::Status check;
    for (std::string_view key : keys) {
        if (v.contains(key) && !(check = checkString(v.get(key), path / key))) return check;
    }
    return {};
}

// The optional date members of `v`, copied into `kept` as date values.
diag::Status keepDates(const pv::Value& v, const ProfilePath& path, std::initializer_list<std::string_view> keys,
                       pv::Value& kept) {
    // Only the listed keys reach `kept`. After a failure it may already hold the dates before the
    // bad one, so a caller must discard it, as the loaders here do by returning before
    // setMember().
    for (std::string_view key : keys) {
        if (!v.contains(key)) continue;
        const diag::Result<double> seconds = checkDate(v.get(key), path / key);
        if (!seconds) return seconds.status();
        kept.set(key, pv::Date(*seconds));
    }
    return {};
}

}  // namespace

// Like the other loaders here, this one calls setMember() only after every check has passed, so a
// rejected member is never handed to the device. With nothing to convert, the value is passed on
// as it was written.
diag::Status loadAccessibilityMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"voiceOver"}))) return check;
    if (v.contains("voiceOver") && !(check = checkInt32(v.get("voiceOver"), path / "voiceOver"))) return check;
    context.device.setMember("accessibility", v);
    return {};
}

diag::Status loadPersistentIdsMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    for (const auto& [kind, id] : v.entries()) {
        const ProfilePath at = path / kind;
        int number = 0;
        // from_chars() reports overflow through `ec` but stops without error at the first
        // character that is no digit, so `end` has to be compared too: "12x" parses as 12 and is
        // still refused. Printing the number back catches the rest: "007" parses as 7 and "-0" as
        // 0, and neither matches its key.
        const auto [end, ec] = std::from_chars(kind.data(), kind.data() + kind.size(), number);
        // Canonical decimal only, so that each kind has one spelling.
        if (ec != std::errc() || end != kind.data() + kind.size() || number < 0 || std::to_string(number) != kind) {
            return failAt(at, "\"" + kind + "\" is not a kind number (\"0\", \"1\", ...)");
        }
        if (!(check = checkString(id, at))) return check;
    }
    context.device.setMember("persistentIds", v);
    return {};
}

diag::Status loadDeviceInfoMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"systemVersion"})) ||
        !(check = checkOptionalStrings(v, path, {"systemVersion"}))) {
        return check;
    }
    context.device.setMember("deviceInfo", v);
    return {};
}

diag::Status loadInstalledVersionMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // The || stops at the first check that fails, so `check` still holds that failure when it is
    // returned.
    if (!(check = checkObject(v, path, {"ProductVersion", "BuildVersion", "ProductName"})) ||
        !(check = checkOptionalStrings(v, path, {"ProductVersion", "BuildVersion", "ProductName"}))) {
        return check;
    }
    context.device.setMember("installedVersion", v);
    return {};
}

diag::Status loadBundleMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // The extension's information dictionary: any key, any value.
    if (!(check = checkDictionary(v, path))) return check;
    context.device.setMember("bundle", v);
    return {};
}

diag::Status loadUserLogMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"restoreDate", "updateDate"}))) return check;
    // A separate dictionary takes the converted dates, because the service is to find date values
    // rather than the written form. A date left out of the profile is left out here too.
    pv::Value kept = pv::Dictionary();
    if (!(check = keepDates(v, path, {"restoreDate", "updateDate"}, kept))) return check;
    context.device.setMember("userLog", kept);
    return {};
}

diag::Status loadFileAttributesMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    pv::Value kept = pv::Dictionary();
    for (const auto& [itemPath, attributes] : v.entries()) {
        const ProfilePath at = path / itemPath;
        // The test for empty has to come first, since front() on an empty string is undefined.
        if (itemPath.empty() || itemPath.front() != '/') {
            return failAt(at, "\"" + itemPath + "\" is not an absolute path");
        }
        const std::string key(itemPathKey(itemPath));
        // Duplicates are looked for under the converted key, since two different spellings may
        // give the same one. Without this check the later entry would silently replace the
        // attributes of the earlier.
        if (kept.contains(key)) return failAt(at, "names the same item as an earlier path");
        if (!(check = checkObject(attributes, at, {"creationDate"}))) return check;
        pv::Value item = pv::Dictionary();
        if (!(check = keepDates(attributes, at, {"creationDate"}, item))) return check;
        // An item without a creation date is kept as an empty dictionary, so its path is still
        // present in the member.
        kept.set(key, item);
    }
    context.device.setMember("fileAttributes", kept);
    return {};
}

diag::Status loadSystemInformationMember(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"fails"}))) return check;
    if (v.contains("fails")) {
        const ProfilePath listPath = path / "fails";
        const pv::Value list = v.get("fails");
        if (!(check = checkArray(list, listPath))) return check;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const ProfilePath at = listPath / i;
            const pv::Value name = list.at(i);
            if (!(check = checkArray(name, at))) return check;
            // SimSystemInformation compares lengths before parts, so an empty name could never
            // match a request that gets that far.
            if (name.count() == 0) return failAt(at, "expected a name of one or more integers ([1, 21])");
            for (std::size_t j = 0; j < name.count(); ++j) {
                // The parts of a request are ints, so a part outside that range could equal none
                // of them. The path carries both indexes, which points a failure at the exact
                // number.
                if (!(check = checkInt32(name.at(j), at / j))) return check;
            }
        }
    }
    context.device.setMember("systemInformation", v);
    return {};
}

}  // namespace sim
