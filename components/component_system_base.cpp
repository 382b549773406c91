/*
 * Gathers the device's identity, versions, dates and status flags from many platform services into
 * one flat set of attributes. Most accessors log their own name, ask a single service and pass the
 * result through a helper that puts null in place of an unusable value, so one failing source does
 * not stop the others. Dates share one formatter, and the activation record adds two keys of its
 * own or none at all. Only the beta and internal flags are remembered; the other values are asked
 * for again on each call.
 */
#include "components/component_system_base.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/log_format.hpp"
#include "platform/platform.hpp"
#include "pv/json.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {
namespace {

// The build flags, each decided once for the platform the reporter runs
// against, on first use.
struct ReporterOnceValues {
    // Each flag has its own once_flag, so asking for one does not trigger the query for the other.
    std::once_flag betaOnce;
    bool beta = false;
    std::once_flag internalOnce;
    bool internal = false;
};

constexpr int kLogCategory = 6;

// The selector goes in as an argument, not as the format, so a percent sign in it would be printed
// as it is.
void logAccessor(std::string_view selector) {
    platform::diagLog(kLogCategory, platform::DiagLevel::Default, "%s", selector);
}

void logError(std::string_view text) { platform::diagLog(kLogCategory, platform::DiagLevel::Error, "%s", text); }

// The one layout every reported date uses; none when the platform has no such
// formatter.
pv::Value formattedDate(std::optional<double> date) {
    // None rather than null: most callers wrap the result in stringOrNull, while localTime and
    // rootCreationDate return it as it is.
    if (!date) return {};
    const auto formatter = platform::sharedDateFormatter().formatterWithType(0);
    if (!formatter) return {};
    return pv::String(formatter->stringFromDate(*date));
}

pv::Value copyAnswer(std::string_view key) { return platform::answers().copyAnswer(key); }

constexpr std::string_view kSetupDomain = "com.zorva.mirrowisp";
constexpr std::string_view kDemoSuite = "com.zorva.demo-settings";
constexpr std::string_view kRootDirectory = "/var/root/";
constexpr int kAttestationKeyType = 0;

// The two bits are independent: flags of 6 set both, flags of 2 only this one.
constexpr std::uint32_t kDemoActivatedBit = 2;
constexpr std::uint32_t kPointOfSaleActivatedBit = 4;

// A time of day split the way the kernel keeps it.
struct TimeOfDay {
    std::int64_t seconds;
    std::int64_t microseconds;
};

TimeOfDay timeOfDay(double secondsSince1970) {
    // Outside what 64-bit seconds hold there is no time of day; 0 keeps the
    // arithmetic below defined.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 9.0e15) return {0, 0};
    // Rounding down rather than towards zero keeps the microseconds from going negative: -0.25
    // splits into -1 seconds and 750000 microseconds.
    const double whole = std::floor(secondsSince1970);
    const auto micro = static_cast<std::int64_t>((secondsSince1970 - whole) * 1e6);
    // The subtraction can round up to a full second: for -1e-20 it gives exactly 1.0, hence
    // 1000000 microseconds, which is cut to 999999 to stay in range.
    return {static_cast<std::int64_t>(whole), micro > 999999 ? 999999 : micro};
}

}  // namespace

bool ComponentSystemBase::isPresent() { return true; }

void ComponentSystemBase::populateAttributes(pv::Value& attributes) {
    // Reported as text, unlike the number systemUptime returns.
    attributes.set("systemUptime", pv::String(systemUptime().describe()));
    attributes.set("ecid", ECID());
    attributes.set("deviceName", deviceName());
    // An empty or non-text colour says nothing; the key stays as it was.
    if (const pv::Value color = deviceColor(); color.isString() && !color.str().empty()) {
        attributes.set("deviceColor", color);
    }
    attributes.set("deviceType", deviceType());
    attributes.set("deviceVersion", deviceVersion());
    attributes.set("cpuArchitecture", cpuArchitecture());
    attributes.set("udid", UDID());
    attributes.set("modelNumber", modelNumber());
    attributes.set("regulatoryModelNumber", regulatoryModelNumber());
    attributes.set("systemBuild", buildVersion());
    attributes.set("diagnosticsBuild", diagnosticsBuild());
    attributes.set("systemVersion", systemVersion());
    attributes.set("deviceSerialNumber", serialNumber());
    // The same serial number is reported under two keys, and each is asked for separately.
    attributes.set("serialNumber", serialNumber());
    attributes.set("diagnosticsVersion", diagnosticsVersion());
    attributes.set("lastRestoreDate", lastRestoreDate());
    attributes.set("lastUpdateDate", lastUpdateDate());
    attributes.set("lastEraseDate", lastEraseDate());
    attributes.set("setupCompletedDate", setupCompletedDate());
    attributes.set("localTimeZone", pv::String(platform::clock().timeZone()));
    attributes.set("localTime", localTime());
    attributes.set("marketingVersion", marketingVersion());
    attributes.set("chipID", chipID());
    attributes.set("isBetaBuild", pv::Bool(isBetaBuild()));
    attributes.set("isInternalInstall", pv::Bool(isInternalInstall()));
    attributes.set("sornValeDevice", pv::Bool(isSornValeDevice()));
    attributes.set("analyticsEnabled", pv::Bool(platform::crashReporter().isDiagnosticSubmissionAllowed()));
    attributes.set("storeDemoModeEnabled", storeDemoModeEnabled());
    attributes.set("sik", sikPublicKey());
    // When the record cannot be read this is none, and the two activation keys are left out
    // instead of being reported as false.
    const pv::Value activation = activationConfigurationInformation();
    if (activation.isDictionary()) {
        for (const auto& [key, value] : activation.entries()) attributes.set(key, value);
    }
}

pv::Value ComponentSystemBase::systemUptime() {
    logAccessor("-[ComponentSystemBase systemUptime]");
    const int name[] = {platform::kCtlKern, platform::kKernBootTime};
    std::array<std::uint8_t, sizeof(platform::BootTimeRecord)> record{};
    std::size_t length = 0;
    // A record of another length would not match the offsets used below, so it counts as a failed
    // read and gives 0.
    if (!platform::systemInformation().read(name, record, length) || length != record.size()) return pv::I32(0);
    platform::BootTimeRecord boot{};
    // Copied field by field because the byte buffer has no guaranteed alignment for the record
    // type.
    std::memcpy(&boot.seconds, record.data() + offsetof(platform::BootTimeRecord, seconds), sizeof boot.seconds);
    std::memcpy(&boot.microseconds, record.data() + offsetof(platform::BootTimeRecord, microseconds),
                sizeof boot.microseconds);

    const TimeOfDay now = timeOfDay(platform::clock().now());
    // Unsigned 64-bit nanoseconds, as the kernel's own uptime is kept; the
    // arithmetic wraps rather than overflowing.
    const std::uint64_t nanoseconds =
        (static_cast<std::uint64_t>(now.seconds) - static_cast<std::uint64_t>(boot.seconds)) * 1000000000ULL +
        (static_cast<std::uint64_t>(now.microseconds) - static_cast<std::uint64_t>(std::int64_t{boot.microseconds})) *
            1000ULL;
    return pv::F64(static_cast<double>(nanoseconds) / 1000000000.0);
}

pv::Value ComponentSystemBase::ECID() {
    logAccessor("-[ComponentSystemBase ECID]");
    const std::int64_t ecid = platform::answers().int64Answer("UniqueChipID", 0);
    // The cast makes an identifier with its top bit set print as its plain 64-bit pattern. The
    // digits are lower case without prefix or padding, so 0x1A2B becomes "1a2b".
    return pv::String(pv::format("%llx", static_cast<std::uint64_t>(ecid)));
}

pv::Value ComponentSystemBase::deviceName() {
    logAccessor("-[ComponentSystemBase deviceName]");
    return stringOrNull(copyAnswer("UserAssignedDeviceName"));
}

pv::Value ComponentSystemBase::deviceColor() {
    logAccessor("-[ComponentSystemBase deviceColor]");
    const pv::Value color = copyAnswer("DeviceColor");
    // The literal "unknown" is treated as no colour. Other values pass unfiltered, whatever their
    // type, and populateAttributes drops those that are not non-empty text.
    if (color.isString() && color.str() == "unknown") return {};
    return color;
}

pv::Value ComponentSystemBase::deviceType() {
    logAccessor("-[ComponentSystemBase deviceType]");
    return stringOrNull(copyAnswer("ProductType"));
}

pv::Value ComponentSystemBase::deviceVersion() {
    logAccessor("-[ComponentSystemBase deviceVersion]");
    return stringOrNull(copyAnswer("ProductVersion"));
}

pv::Value ComponentSystemBase::cpuArchitecture() {
    logAccessor("-[ComponentSystemBase cpuArchitecture]");
    return stringOrNull(copyAnswer("CPUArchitecture"));
}

pv::Value ComponentSystemBase::UDID() {
    logAccessor("-[ComponentSystemBase UDID]");
    return stringOrNull(copyAnswer("UniqueDeviceID"));
}

pv::Value ComponentSystemBase::modelNumber() {
    logAccessor("-[ComponentSystemBase modelNumber]");
    return stringOrNull(copyAnswer("ModelNumber"));
}

pv::Value ComponentSystemBase::regulatoryModelNumber() {
    logAccessor("-[ComponentSystemBase regulatoryModelNumber]");
    return stringOrNull(copyAnswer("RegulatoryModelNumber"));
}

pv::Value ComponentSystemBase::buildVersion() {
    logAccessor("-[ComponentSystemBase buildVersion]");
    return stringOrNull(copyAnswer("BuildVersion"));
}

pv::Value ComponentSystemBase::diagnosticsBuild() {
    logAccessor("-[ComponentSystemBase diagnosticsBuild]");
    return stringOrNull(platform::bundleInformation().copyInfoValue("PVBundleVersion"));
}

pv::Value ComponentSystemBase::diagnosticsVersion() {
    logAccessor("-[ComponentSystemBase diagnosticsVersion]");
    return stringOrNull(platform::bundleInformation().copyInfoValue("PVBundleShortVersionString"));
}

pv::Value ComponentSystemBase::systemVersion() {
    logAccessor("-[ComponentSystemBase systemVersion]");
    // Both services are taken here, on the caller's thread, so that the work
    // on the main queue reaches the same device the caller is asking.
    platform::DeviceInformation& information = platform::deviceInformation();
    platform::MainQueue& mainQueue = platform::mainQueue();
    pv::Value version;
    // Captures by reference, which works because both paths below finish the call before version
    // is read.
    const auto ask = [&] { version = information.copyOperatingSystemVersion(); };
    if (mainQueue.isMainQueue()) {
        // Already on the main queue: waiting there for work queued on the same queue would never
        // end, so the question is asked directly.
        ask();
    } else {
        mainQueue.runSync(ask);
    }
    return stringOrNull(version);
}

pv::Value ComponentSystemBase::marketingVersion() {
    logAccessor("-[ComponentSystemBase marketingVersion]");
    // Comes from the installed version record, whereas deviceVersion reads the same key name from
    // the answer service.
    return stringOrNull(platform::installedVersion().copyVersionRecord().get("ProductVersion"));
}

pv::Value ComponentSystemBase::serialNumber() {
    logAccessor("-[ComponentSystemBase serialNumber]");
    return stringOrNull(copyAnswer("SerialNumber"));
}

pv::Value ComponentSystemBase::lastRestoreDate() {
    logAccessor("-[ComponentSystemBase lastRestoreDate]");
    const auto record = platform::generalLogCollector().latestUserLog();
    // A missing log and a log without a restore date lead to the same null.
    return stringOrNull(formattedDate(record ? record->restoreDate : std::nullopt));
}

pv::Value ComponentSystemBase::lastUpdateDate() {
    logAccessor("-[ComponentSystemBase lastUpdateDate]");
    const auto record = platform::generalLogCollector().latestUserLog();
    return stringOrNull(formattedDate(record ? record->updateDate : std::nullopt));
}

// There is no erase record to read; the creation date of the root user's home directory is
// reported in its place.
pv::Value ComponentSystemBase::lastEraseDate() {
    logAccessor("-[ComponentSystemBase lastEraseDate]");
    return stringOrNull(rootCreationDate());
}

pv::Value ComponentSystemBase::rootCreationDate() {
    logAccessor("-[ComponentSystemBase rootCreationDate]");
    return formattedDate(platform::fileAttributes().creationDate(kRootDirectory));
}

pv::Value ComponentSystemBase::setupAssistantCompletionDate() {
    logAccessor("-[ComponentSystemBase setupAssistantCompletionDate]");
    // Returned unchecked, because its two callers apply different tests: setupCompletedDate
    // accepts only a date, and isSetupAssistantCompleted accepts anything stored.
    return platform::preferences().copyValue("SetupLastExit", kSetupDomain);
}

pv::Value ComponentSystemBase::setupCompletedDate() {
    logAccessor("-[ComponentSystemBase setupCompletedDate]");
    const pv::Value date = setupAssistantCompletionDate();
    // Another component's preference may hold anything; only a date is one.
    if (!date.isDate()) return pv::Null();
    return stringOrNull(formattedDate(date.dateSeconds()));
}

bool ComponentSystemBase::isSetupAssistantCompleted() {
    logAccessor("-[ComponentSystemBase isSetupAssistantCompleted]");
    const pv::Value date = setupAssistantCompletionDate();
    // Presence is enough here, so a value that is not a date counts as completed even though
    // setupCompletedDate then reports null.
    return !date.isNone() && !date.isNull();
}

pv::Value ComponentSystemBase::localTime() {
    logAccessor("-[ComponentSystemBase localTime]");
    std::optional<double> now = platform::clock().currentDate();
    if (!now) {
        logError("Current date is nil.");
        // The fixed early date keeps the attribute filled when the clock gives none, so such a
        // value in a report points to the error logged above.
        now = platform::kDistantPast;
    }
    return formattedDate(now);
}

pv::Value ComponentSystemBase::chipID() {
    logAccessor("-[ComponentSystemBase chipID]");
    return numberOrNull(copyAnswer("ChipID"));
}

pv::Value ComponentSystemBase::marketingName() {
    logAccessor("-[ComponentSystemBase marketingName]");
    return stringOrNull(copyAnswer("marketing-name"));
}

pv::Value ComponentSystemBase::productClass() {
    logAccessor("-[ComponentSystemBase productClass]");
    // Passed on as answered, without the text check that marketingName applies.
    return copyAnswer("DeviceName");
}

bool ComponentSystemBase::isBetaBuild() {
    // The shared pointer keeps the slot alive for the whole call, including the wait while another
    // thread is deciding the flag.
    const std::shared_ptr<ReporterOnceValues> values = platform::stateSlot<ReporterOnceValues>();
    std::call_once(values->betaOnce, [&values] {
        const pv::Value releaseType = copyAnswer("ReleaseType");
        // The comparison is exact and case-sensitive; a missing or non-text answer counts as not
        // beta.
        values->beta = releaseType.isString() && releaseType.str() == "Beta";
    });
    return values->beta;
}

bool ComponentSystemBase::isInternalInstall() {
    const std::shared_ptr<ReporterOnceValues> values = platform::stateSlot<ReporterOnceValues>();
    std::call_once(values->internalOnce,
                   [&values] { values->internal = platform::answers().boolAnswer("zorva-internal-install"); });
    return values->internal;
}

bool ComponentSystemBase::isSornValeDevice() {
    logAccessor("-[ComponentSystemBase isSornValeDevice]");
    return platform::answers().boolAnswer("sorn-vale");
}

pv::Value ComponentSystemBase::storeDemoModeEnabled() {
    logAccessor("-[ComponentSystemBase storeDemoModeEnabled]");
    const pv::Value stored = platform::preferences().copyValue("StoreDemoMode", kDemoSuite);
    // Only an absent preference becomes false. A stored value is returned with whatever type it
    // has, so the attribute need not be a boolean.
    return stored.isNone() ? pv::Bool(false) : stored;
}

pv::Value ComponentSystemBase::activationConfigurationInformation() {
    logAccessor("-[ComponentSystemBase activationConfigurationInformation]");
    pv::Value error;
    const pv::Value record = platform::activation().copyActivationRecord(error);
    // The error decides before the record is looked at, so a record that arrives together with an
    // error is ignored.
    if (!error.isNone()) {
        platform::diagLog(kLogCategory, platform::DiagLevel::Error, "Could not get activation record with error: %@",
                          error);
        return {};
    }
    if (record.isNone()) {
        logError("Error: activation record is NULL");
        return {};
    }
    // Made unsigned so that the bit tests below work on the plain pattern, even when the number is
    // negative.
    const auto flags = static_cast<std::uint32_t>(record.get("DeviceConfigurationFlags").asI32());
    return pv::Dictionary({
        {"demoActivated", pv::Bool((flags & kDemoActivatedBit) != 0)},
        {"pointOfSaleActivated", pv::Bool((flags & kPointOfSaleActivatedBit) != 0)},
    });
}

// Goes from the attestation key to its public half and then to that half's external bytes,
// reported as base64. Each of the three steps can fail, and each failure is logged and gives an
// empty string rather than null.
pv::Value ComponentSystemBase::sikPublicKey() {
    logAccessor("-[ComponentSystemBase sikPublicKey]");
    pv::Value error;
    const auto key = platform::keyAttestation().copyKey(kAttestationKeyType, error);
    if (!key) {
        platform::diagLog(kLogCategory, platform::DiagLevel::Error, "Failed to retrieve SIK Key with error: %@", error);
        return pv::String("");
    }
    const auto publicKey = key->copyPublicKey();
    if (!publicKey) {
        logError("Failed to retrieve public SIK Key.");
        return pv::String("");
    }
    // Cleared so that the message below can only show an error from the export, not one left by
    // copyKey.
    error = {};
    const pv::Value bytes = publicKey->copyExternalRepresentation(error);
    // The type is checked, not just the error, because bytes() below needs a data value.
    if (!bytes.isData()) {
        platform::diagLog(kLogCategory, platform::DiagLevel::Error,
                          "Failed to retrieve data for public SIK key with error: %@", error);
        return pv::String("");
    }
    return stringOrNull(pv::String(pv::base64Encode(bytes.bytes())));
}

}  // namespace diag
