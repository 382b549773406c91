/*
 * Checks the top-level members of a profile and stores them in the simulated device. The table at
 * the end pairs each member name with its loader; loadProfileText looks the name up with
 * findProfileMember and calls the loader with the value, its path and the device. A loader returns
 * its first failure at once, and one that stores a whole object does so only after all its checks.
 * Members load in the order the document gives them, so no loader may count on another having run.
 * Setters called before a failure are not undone; the caller drops the device instead.
 */
#include "platform/sim/profile_members.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/sim/plain_name.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {

namespace {

diag::Status loadName(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // A status tests false when it is a failure, so this form keeps the failure and branches on it
    // in one step. The loaders below all use it.
    if (!(check = checkString(v, path))) return check;
    context.device.name = v.str();
    return {};
}

// The three members are independent and optional; one that is absent leaves the device's own
// setting alone.
diag::Status loadClock(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"now", "boot", "timeZone"}))) return check;
    // A null "now" is not the same as a missing one: null removes the current date, while a
    // missing member changes nothing.
    if (v.contains("now") && v.get("now").isNull()) {
        // A clock that was never set: it has no current date.
        context.device.setNoCurrentDate();
    } else if (v.contains("now")) {
        const diag::Result<double> now = checkDate(v.get("now"), path / "now");
        if (!now) return now.status();
        context.device.setNow(*now);
    }
    if (v.contains("boot")) {
        // Only "now" has a null form; checkDate refuses null here.
        const diag::Result<double> boot = checkDate(v.get("boot"), path / "boot");
        if (!boot) return boot.status();
        context.device.setBootTime(*boot);
    }
    if (v.contains("timeZone")) {
        const pv::Value zone = v.get("timeZone");
        if (!(check = checkString(zone, path / "timeZone"))) return check;
        // Empty text passes checkString, so it needs its own test.
        if (zone.str().empty()) return failAt(path / "timeZone", "empty time zone name");
        context.device.setTimeZone(zone.str());
    }
    return {};
}

diag::Status loadKernel(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    // Neither names nor values are checked: a setting may be of any kind.
    for (const auto& [name, value] : v.entries()) context.device.setKernelSetting(name, value);
    return {};
}

// All three members are optional, but one that is present must be a whole number of bytes, zero or
// more.
diag::Status checkDiskUsage(const pv::Value& v, const ProfilePath& path) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"amountDataAvailable", "totalDataAvailable", "totalDiskCapacity"}))) {
        return check;
    }
    for (const auto& [key, value] : v.entries()) {
        if (!(check = checkInteger(value, path / key))) return check;
        // The type is asked first because only signed types can hold a negative number: -1 is
        // refused, 0 passes.
        if (pv::isSignedType(value.numberType()) && value.asI64() < 0) {
            return failAt(path / key, "a byte count cannot be negative");
        }
    }
    return {};
}

diag::Status loadAnswers(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    for (const auto& [key, value] : v.entries()) {
        // DiskUsage is the one answer with a fixed shape. For other keys the left side is false,
        // the check is skipped and the value is stored as it is.
        if (key == "DiskUsage" && !(check = checkDiskUsage(value, path / key))) return check;
        context.device.setAnswer(key, value);
    }
    return {};
}

diag::Status loadPreferences(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    for (const auto& [domain, values] : v.entries()) {
        const ProfilePath at = path / domain;
        // The name is tested before its values are looked at, so a bad domain stores no
        // preference. "my.app" passes, while "a/b", "a..b" and an empty name fail.
        if (!isPlainName(domain)) {
            return failAt(at, "\"" + domain + "\" is not a plain domain name (no '/', \"..\" or NUL)");
        }
        if (!(check = checkDictionary(values, at))) return check;
        for (const auto& [key, value] : values.entries()) context.device.setInitialPreference(domain, key, value);
    }
    return {};
}

// Exactly one of two members.
diag::Status checkOneOf(const pv::Value& v, const ProfilePath& path, std::string_view a, std::string_view b) {
    // The two answers differ just when one member is there and the other is not; both or neither
    // is an error. A member that is present but null counts as there.
    if (v.contains(a) != v.contains(b)) return {};
    return failAt(path, "expected exactly one of \"" + std::string(a) + "\" or \"" + std::string(b) + "\"");
}

// Describes either a success with its flags or a failure with its error text. After checkOneOf
// exactly one of the two type checks below applies.
diag::Status loadActivation(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"DeviceConfigurationFlags", "error"})) ||
        !(check = checkOneOf(v, path, "DeviceConfigurationFlags", "error"))) {
        return check;
    }
    // The contains test guards the type check, which would report an absent member as "found
    // nothing".
    if (v.contains("DeviceConfigurationFlags") &&
        !(check = checkInteger(v.get("DeviceConfigurationFlags"), path / "DeviceConfigurationFlags"))) {
        return check;
    }
    if (v.contains("error") && !(check = checkString(v.get("error"), path / "error"))) return check;
    context.device.setMember("activation", v);
    return {};
}

// Has two forms: a public key for success, or the name of the step that fails with an optional
// error text. The allowed names cover both forms, so the rule that ties "error" to "fails" is
// enforced separately in the first branch.
diag::Status loadAttestation(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"publicKey", "fails", "error"})) ||
        !(check = checkOneOf(v, path, "publicKey", "fails"))) {
        return check;
    }
    if (v.contains("publicKey")) {
        const pv::Value key = v.get("publicKey");
        // There is no shared check for data, so the message is put together here. Plain text is
        // refused even if it is valid BASE64; it must be in the typed form the message shows.
        if (!key.isData()) {
            return failAt(path / "publicKey",
                          "expected data ({\"$data\": BASE64}), found " + std::string(describeKind(key)));
        }
        if (v.contains("error")) return failAt(path / "error", "only a failing step has an error");
    } else {
        // checkOneOf has established that "fails" is present whenever "publicKey" is not.
        const pv::Value step = v.get("fails");
        const ProfilePath at = path / "fails";
        if (!(check = checkString(step, at))) return check;
        // Here "publicKey" is the name of a step, not the member of the same name.
        if (step.str() != "key" && step.str() != "publicKey" && step.str() != "externalRepresentation") {
            return failAt(at, "expected \"key\", \"publicKey\" or \"externalRepresentation\"");
        }
        if (v.contains("error") && !(check = checkString(v.get("error"), path / "error"))) return check;
    }
    context.device.setMember("attestation", v);
    return {};
}

diag::Status loadHid(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"temperatureSensors", "clientFails", "servicesFail"}))) return check;
    // Both flags are optional, but a null flag is refused, since contains is true for it and
    // checkBool fails.
    for (std::string_view flag : {"clientFails", "servicesFail"}) {
        if (v.contains(flag) && !(check = checkBool(v.get(flag), path / flag))) return check;
    }
    if (v.contains("temperatureSensors")) {
        const ProfilePath listPath = path / "temperatureSensors";
        const pv::Value list = v.get("temperatureSensors");
        if (!(check = checkArray(list, listPath))) return check;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const ProfilePath at = listPath / i;
            static constexpr std::string_view kSensorMembers[] = {"locationID", "celsius"};
            // Declared inside the loop so that each sensor starts with empty slots. readObject
            // does not clear the slot of an absent member, so a shared object would carry over the
            // previous sensor's reading.
            ObjectMembers<2> sensor;
            // The order matters: readObject fills the slots the next two checks read, and presence
            // comes before type so that an absent locationID is reported as missing.
            if (!(check = readObject(list.at(i), at, kSensorMembers, sensor)) ||
                !(check = checkPresent(sensor[0], at, "locationID")) ||
                !(check = checkInteger(sensor[0], at / "locationID"))) {
                return check;
            }
            const pv::Value& celsius = sensor[1];
            // A reading may be absent or null; any other value must be a number, whole or not.
            if (!celsius.isNone() && !celsius.isNull() && !(check = checkNumber(celsius, at / "celsius"))) {
                return check;
            }
        }
    }
    context.device.setMember("hid", v);
    return {};
}

// Holds either the list of threads or the status of a failed snapshot, never both. The threads
// form is stored unchanged, the status form with its status normalized.
diag::Status loadStackSnapshot(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"threads", "status"})) || !(check = checkOneOf(v, path, "threads", "status"))) {
        return check;
    }
    // The parsed value is the device's own once the profile is read; only a
    // status, kept as the 32-bit code it spells, needs a copy to change.
    pv::Value kept = v;
    if (v.contains("status")) {
        const diag::Result<std::int32_t> status = checkStatus(v.get("status"), path / "status");
        if (!status) return status.status();
        // The copy must come before set, so that the change stays out of the parsed document.
        kept = v.deepCopy();
        // Text and integer spellings become one type here: "0xe00002c2" is stored as the 32-bit
        // integer -536870206, so readers of the member need not parse it.
        kept.set("status", pv::I32(*status));
    } else {
        const ProfilePath listPath = path / "threads";
        // The list is present here, because checkOneOf passed and there is no status.
        const pv::Value list = v.get("threads");
        if (!(check = checkArray(list, listPath))) return check;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const ProfilePath at = listPath / i;
            static constexpr std::string_view kThreadMembers[] = {"name", "bytesWritten"};
            ObjectMembers<2> thread;
            // As with the sensors, the slots are filled first, then the required name is checked
            // for presence and type.
            if (!(check = readObject(list.at(i), at, kThreadMembers, thread)) ||
                !(check = checkPresent(thread[0], at, "name")) || !(check = checkString(thread[0], at / "name"))) {
                return check;
            }
            const pv::Value& written = thread[1];
            // The byte count may be absent or null, but not a fraction or text.
            if (!written.isNone() && !written.isNull() && !(check = checkInteger(written, at / "bytesWritten"))) {
                return check;
            }
        }
    }
    context.device.setMember("stackSnapshot", kept);
    return {};
}

diag::Status loadPurgeable(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // The checks run left to right, so "available" is known to exist before its type is tested.
    if (!(check = checkObject(v, path, {"available", "result"})) || !(check = checkRequired(v, path, "available")) ||
        !(check = checkBool(v.get("available"), path / "available"))) {
        return check;
    }
    // An absent result comes back as none; none and null both pass, and anything else must be an
    // object, whose content is not checked.
    const pv::Value result = v.get("result");
    if (!result.isNone() && !result.isNull() && !(check = checkDictionary(result, path / "result"))) {
        return check;
    }
    context.device.setMember("purgeable", v);
    return {};
}

diag::Status loadAnalytics(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    if (!(check = checkObject(v, path, {"available", "declined", "builderTiming"})) ||
        !(check = checkRequired(v, path, "available")) ||
        !(check = checkBool(v.get("available"), path / "available"))) {
        return check;
    }
    // Optional, but limited to three exact, lower-case words when given; null is refused.
    if (v.contains("builderTiming")) {
        const ProfilePath at = path / "builderTiming";
        const pv::Value timing = v.get("builderTiming");
        if (!(check = checkString(timing, at))) return check;
        if (timing.str() != "now" && timing.str() != "later" && timing.str() != "never") {
            return failAt(at, "expected \"now\", \"later\" or \"never\"");
        }
    }
    if (v.contains("declined")) {
        const ProfilePath listPath = path / "declined";
        const pv::Value list = v.get("declined");
        if (!(check = checkArray(list, listPath))) return check;
        for (std::size_t i = 0; i < list.count(); ++i) {
            // The index becomes part of the error's place: a bad third entry is reported at
            // /analytics/declined/2.
            if (!(check = checkString(list.at(i), listPath / i))) return check;
        }
    }
    context.device.setMember("analytics", v);
    return {};
}

diag::Status loadCrashReporter(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    diag::Status check;
    // All four members are optional, so an empty object is accepted.
    if (!(check = checkObject(v, path, {"systemID", "hardwareModel", "osVersion", "submissionAllowed"}))) return check;
    for (std::string_view key : {"systemID", "hardwareModel", "osVersion"}) {
        if (v.contains(key) && !(check = checkString(v.get(key), path / key))) return check;
    }
    if (v.contains("submissionAllowed") &&
        !(check = checkBool(v.get("submissionAllowed"), path / "submissionAllowed"))) {
        return check;
    }
    context.device.setMember("crashReporter", v);
    return {};
}

// {PATH: {"blocks": N, "blockSize": N} or null}: null is a volume whose
// statistics cannot be read.
diag::Status loadFileSystem(const pv::Value& v, const ProfilePath& path, ProfileContext& context) {
    // The keys are volume paths rather than fixed names, so the object itself is only checked for
    // being one. In an error the slashes of a key are escaped: "/data" is reported at
    // /fileSystem/~1data.
    diag::Status check;
    if (!(check = checkDictionary(v, path))) return check;
    for (const auto& [volumePath, volume] : v.entries()) {
        const ProfilePath at = path / volumePath;
        // The empty test comes first because front() on an empty string is undefined.
        if (volumePath.empty() || volumePath.front() != '/') {
            return failAt(at, "\"" + volumePath + "\" is not an absolute path");
        }
        // Only the checks are skipped; the null entry is still stored with the rest below.
        if (volume.isNull()) continue;
        if (!(check = checkObject(volume, at, {"blocks", "blockSize"}))) return check;
        for (std::string_view key : {"blocks", "blockSize"}) {
            const ProfilePath keyAt = at / key;
            if (!(check = checkRequired(volume, at, key)) || !(check = checkInteger(volume.get(key), keyAt)))
                return check;
            const pv::Value count = volume.get(key);
            // Must come before the multiplication, which reads both counts as unsigned.
            if (pv::isSignedType(count.numberType()) && count.asI64() < 0) {
                return failAt(keyAt, "a count cannot be negative");
            }
        }
        // The volume's size is their product, a 64-bit byte count.
        std::uint64_t bytes = 0;
        // Only the overflow flag matters, and the product is dropped. 4294967296 blocks of 4096
        // bytes make 2^44 and pass; 4503599627370496 blocks of 4096 make 2^64, one more than 64
        // bits can hold.
        if (__builtin_mul_overflow(volume.get("blocks").asU64(), volume.get("blockSize").asU64(), &bytes)) {
            return failAt(at, "blocks x blockSize does not fit in 64 bits");
        }
    }
    context.device.setMember("fileSystem", v);
    return {};
}

// Every top-level member a profile may have; devices/README.md documents each.
constexpr ProfileMember kProfileMembers[] = {
    {"name", loadName},
    {"clock", loadClock},
    {"kernel", loadKernel},
    {"answers", loadAnswers},
    {"preferences", loadPreferences},
    {"registry", loadRegistryMember},
    {"activation", loadActivation},
    {"attestation", loadAttestation},
    {"hid", loadHid},
    {"stackSnapshot", loadStackSnapshot},
    {"purgeable", loadPurgeable},
    {"analytics", loadAnalytics},
    {"crashReporter", loadCrashReporter},
    {"fileSystem", loadFileSystem},
    {"display", loadDisplayMember},
    {"audioSession", loadAudioSessionMember},
    {"playback", loadPlaybackMember},
    {"framebuffer", loadFramebufferMember},
    {"wifi", loadWiFiMember},
    {"accessibility", loadAccessibilityMember},
    {"persistentIds", loadPersistentIdsMember},
    {"deviceInfo", loadDeviceInfoMember},
    {"installedVersion", loadInstalledVersionMember},
    {"bundle", loadBundleMember},
    {"userLog", loadUserLogMember},
    {"fileAttributes", loadFileAttributesMember},
    {"systemInformation", loadSystemInformationMember},
};

}  // namespace

// The span views a constant table with static lifetime, so it stays valid for the whole run.
std::span<const ProfileMember> profileMembers() { return kProfileMembers; }

const ProfileMember* findProfileMember(std::string_view name) {
    // A linear search with an exact, case-sensitive match. The pointer leads into the constant
    // table and must not be freed; null makes loadProfileText reject the member as unknown.
    const auto it = std::find_if(std::begin(kProfileMembers), std::end(kProfileMembers),
                                 [&](const ProfileMember& m) { return m.name == name; });
    return it == std::end(kProfileMembers) ? nullptr : &*it;
}

}  // namespace sim
