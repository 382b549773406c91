#include "platform/sim/profile_members.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/sim/plain_name.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {

namespace {

bool loadName(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkString(v, path, error)) return false;
    context.device.name = v.str();
    return true;
}

bool loadClock(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"now", "boot", "timeZone"}, error)) return false;
    double seconds = 0;
    if (v.contains("now") && v.get("now").isNull()) {
        // A clock that was never set: it has no current date.
        context.device.setNoCurrentDate();
    } else if (v.contains("now")) {
        if (!checkDate(v.get("now"), pointerTo(path, "now"), seconds, error)) return false;
        context.device.setNow(seconds);
    }
    if (v.contains("boot")) {
        if (!checkDate(v.get("boot"), pointerTo(path, "boot"), seconds, error)) return false;
        context.device.setBootTime(seconds);
    }
    if (v.contains("timeZone")) {
        const pv::Value zone = v.get("timeZone");
        if (!checkString(zone, pointerTo(path, "timeZone"), error)) return false;
        if (zone.str().empty()) return failAt(error, pointerTo(path, "timeZone"), "empty time zone name");
        context.device.setTimeZone(zone.str());
    }
    return true;
}

bool loadKernel(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [name, value] : v.entries()) context.device.setKernelSetting(name, value);
    return true;
}

bool checkDiskUsage(const pv::Value& v, const std::string& path, std::string& error) {
    if (!checkObject(v, path, {"amountDataAvailable", "totalDataAvailable", "totalDiskCapacity"}, error)) {
        return false;
    }
    for (const auto& [key, value] : v.entries()) {
        if (!checkInteger(value, pointerTo(path, key), error)) return false;
        if (pv::isSignedType(value.numberType()) && value.asI64() < 0) {
            return failAt(error, pointerTo(path, key), "a byte count cannot be negative");
        }
    }
    return true;
}

bool loadAnswers(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [key, value] : v.entries()) {
        if (key == "DiskUsage" && !checkDiskUsage(value, pointerTo(path, key), error)) return false;
        context.device.setAnswer(key, value);
    }
    return true;
}

bool loadPreferences(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [domain, values] : v.entries()) {
        const std::string at = pointerTo(path, domain);
        if (!isPlainName(domain)) {
            return failAt(error, at, "\"" + domain + "\" is not a plain domain name (no '/', \"..\" or NUL)");
        }
        if (!checkDictionary(values, at, error)) return false;
        for (const auto& [key, value] : values.entries()) context.device.setInitialPreference(domain, key, value);
    }
    return true;
}

// Exactly one of two members.
bool checkOneOf(const pv::Value& v, const std::string& path, std::string_view a, std::string_view b,
                std::string& error) {
    if (v.contains(a) != v.contains(b)) return true;
    return failAt(error, path, "expected exactly one of \"" + std::string(a) + "\" or \"" + std::string(b) + "\"");
}

bool loadActivation(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"DeviceConfigurationFlags", "error"}, error) ||
        !checkOneOf(v, path, "DeviceConfigurationFlags", "error", error)) {
        return false;
    }
    if (v.contains("DeviceConfigurationFlags") &&
        !checkInteger(v.get("DeviceConfigurationFlags"), pointerTo(path, "DeviceConfigurationFlags"), error)) {
        return false;
    }
    if (v.contains("error") && !checkString(v.get("error"), pointerTo(path, "error"), error)) return false;
    context.device.setMember("activation", v);
    return true;
}

bool loadAttestation(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"publicKey", "fails", "error"}, error) ||
        !checkOneOf(v, path, "publicKey", "fails", error)) {
        return false;
    }
    if (v.contains("publicKey")) {
        const pv::Value key = v.get("publicKey");
        if (!key.isData()) {
            return failAt(error, pointerTo(path, "publicKey"),
                          "expected data ({\"$data\": BASE64}), found " + std::string(describeKind(key)));
        }
        if (v.contains("error")) return failAt(error, pointerTo(path, "error"), "only a failing step has an error");
    } else {
        const pv::Value step = v.get("fails");
        const std::string at = pointerTo(path, "fails");
        if (!checkString(step, at, error)) return false;
        if (step.str() != "key" && step.str() != "publicKey" && step.str() != "externalRepresentation") {
            return failAt(error, at, "expected \"key\", \"publicKey\" or \"externalRepresentation\"");
        }
        if (v.contains("error") && !checkString(v.get("error"), pointerTo(path, "error"), error)) return false;
    }
    context.device.setMember("attestation", v);
    return true;
}

bool loadHid(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"temperatureSensors", "clientFails", "servicesFail"}, error)) return false;
    for (std::string_view flag : {"clientFails", "servicesFail"}) {
        if (v.contains(flag) && !checkBool(v.get(flag), pointerTo(path, flag), error)) return false;
    }
    if (v.contains("temperatureSensors")) {
        const std::string listPath = pointerTo(path, "temperatureSensors");
        const pv::Value list = v.get("temperatureSensors");
        if (!checkArray(list, listPath, error)) return false;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const pv::Value sensor = list.at(i);
            const std::string at = pointerTo(listPath, i);
            if (!checkObject(sensor, at, {"locationID", "celsius"}, error) ||
                !checkRequired(sensor, at, "locationID", error) ||
                !checkInteger(sensor.get("locationID"), pointerTo(at, "locationID"), error)) {
                return false;
            }
            const pv::Value celsius = sensor.get("celsius");
            if (!celsius.isNone() && !celsius.isNull() && !checkNumber(celsius, pointerTo(at, "celsius"), error)) {
                return false;
            }
        }
    }
    context.device.setMember("hid", v);
    return true;
}

bool loadStackSnapshot(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"threads", "status"}, error) || !checkOneOf(v, path, "threads", "status", error)) {
        return false;
    }
    pv::Value kept = v.deepCopy();
    if (v.contains("status")) {
        std::int32_t status = 0;
        if (!checkStatus(v.get("status"), pointerTo(path, "status"), status, error)) return false;
        kept.set("status", pv::I32(status));
    } else {
        const std::string listPath = pointerTo(path, "threads");
        const pv::Value list = v.get("threads");
        if (!checkArray(list, listPath, error)) return false;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const pv::Value thread = list.at(i);
            const std::string at = pointerTo(listPath, i);
            if (!checkObject(thread, at, {"name", "bytesWritten"}, error) ||
                !checkRequired(thread, at, "name", error) ||
                !checkString(thread.get("name"), pointerTo(at, "name"), error)) {
                return false;
            }
            const pv::Value written = thread.get("bytesWritten");
            if (!written.isNone() && !written.isNull() &&
                !checkInteger(written, pointerTo(at, "bytesWritten"), error)) {
                return false;
            }
        }
    }
    context.device.setMember("stackSnapshot", kept);
    return true;
}

bool loadPurgeable(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"available", "result"}, error) || !checkRequired(v, path, "available", error) ||
        !checkBool(v.get("available"), pointerTo(path, "available"), error)) {
        return false;
    }
    const pv::Value result = v.get("result");
    if (!result.isNone() && !result.isNull() && !checkDictionary(result, pointerTo(path, "result"), error)) {
        return false;
    }
    context.device.setMember("purgeable", v);
    return true;
}

bool loadAnalytics(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"available", "declined", "builderTiming"}, error) ||
        !checkRequired(v, path, "available", error) ||
        !checkBool(v.get("available"), pointerTo(path, "available"), error)) {
        return false;
    }
    if (v.contains("builderTiming")) {
        const std::string at = pointerTo(path, "builderTiming");
        const pv::Value timing = v.get("builderTiming");
        if (!checkString(timing, at, error)) return false;
        if (timing.str() != "now" && timing.str() != "later" && timing.str() != "never") {
            return failAt(error, at, "expected \"now\", \"later\" or \"never\"");
        }
    }
    if (v.contains("declined")) {
        const std::string listPath = pointerTo(path, "declined");
        const pv::Value list = v.get("declined");
        if (!checkArray(list, listPath, error)) return false;
        for (std::size_t i = 0; i < list.count(); ++i) {
            if (!checkString(list.at(i), pointerTo(listPath, i), error)) return false;
        }
    }
    context.device.setMember("analytics", v);
    return true;
}

bool loadCrashReporter(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkObject(v, path, {"systemID", "hardwareModel", "osVersion", "submissionAllowed"}, error)) return false;
    for (std::string_view key : {"systemID", "hardwareModel", "osVersion"}) {
        if (v.contains(key) && !checkString(v.get(key), pointerTo(path, key), error)) return false;
    }
    if (v.contains("submissionAllowed") &&
        !checkBool(v.get("submissionAllowed"), pointerTo(path, "submissionAllowed"), error)) {
        return false;
    }
    context.device.setMember("crashReporter", v);
    return true;
}

// {PATH: {"blocks": N, "blockSize": N} or null}: null is a volume whose
// statistics cannot be read.
bool loadFileSystem(const pv::Value& v, const std::string& path, ProfileContext& context, std::string& error) {
    if (!checkDictionary(v, path, error)) return false;
    for (const auto& [volumePath, volume] : v.entries()) {
        const std::string at = pointerTo(path, volumePath);
        if (volumePath.empty() || volumePath.front() != '/') {
            return failAt(error, at, "\"" + volumePath + "\" is not an absolute path");
        }
        if (volume.isNull()) continue;
        if (!checkObject(volume, at, {"blocks", "blockSize"}, error)) return false;
        for (std::string_view key : {"blocks", "blockSize"}) {
            const std::string keyAt = pointerTo(at, key);
            if (!checkRequired(volume, at, key, error) || !checkInteger(volume.get(key), keyAt, error)) return false;
            const pv::Value count = volume.get(key);
            if (pv::isSignedType(count.numberType()) && count.asI64() < 0) {
                return failAt(error, keyAt, "a count cannot be negative");
            }
        }
        // The volume's size is their product, a 64-bit byte count.
        std::uint64_t bytes = 0;
        if (__builtin_mul_overflow(volume.get("blocks").asU64(), volume.get("blockSize").asU64(), &bytes)) {
            return failAt(error, at, "blocks x blockSize does not fit in 64 bits");
        }
    }
    context.device.setMember("fileSystem", v);
    return true;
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

std::span<const ProfileMember> profileMembers() { return kProfileMembers; }

const ProfileMember* findProfileMember(std::string_view name) {
    const auto it = std::find_if(std::begin(kProfileMembers), std::end(kProfileMembers),
                                 [&](const ProfileMember& m) { return m.name == name; });
    return it == std::end(kProfileMembers) ? nullptr : &*it;
}

}  // namespace sim
