// Who the device is and what state it is in: identifiers, model and version
// strings, uptime, the dates of the last restore, update, erase and setup,
// local time and zone, build flags, the activation configuration and the
// public half of the device's attestation key. Always present.
//
// Every accessor but isBetaBuild and isInternalInstall first writes its own
// name ("-[ComponentSystemBase systemUptime]") to the diagnostics log.
#pragma once

#include "reporter/component_base.hpp"

namespace diag {

class ComponentSystemBase : public ComponentBase {
public:
    bool isPresent() override;
    void populateAttributes(pv::Value& attributes) override;

    // Seconds since boot (f64); the integer 0 when the boot time cannot be read.
    pv::Value systemUptime();
    // "UniqueChipID" in lower-case hexadecimal without leading zeros ("0" when missing).
    pv::Value ECID();
    pv::Value deviceName();             // string or null
    pv::Value deviceColor();            // the answer; none when missing or "unknown"
    pv::Value deviceType();             // string or null
    pv::Value deviceVersion();          // string or null
    pv::Value cpuArchitecture();        // string or null
    pv::Value UDID();                   // string or null
    pv::Value modelNumber();            // string or null
    pv::Value regulatoryModelNumber();  // string or null
    pv::Value buildVersion();           // string or null
    pv::Value diagnosticsBuild();       // the extension's "PVBundleVersion", or null
    pv::Value diagnosticsVersion();     // the extension's "PVBundleShortVersionString", or null
    // The operating-system version, asked on the main queue; string or null.
    pv::Value systemVersion();
    pv::Value marketingVersion();  // the installed version record's product version, or null
    pv::Value serialNumber();      // string or null
    // Formatted dates of the latest user log; null without a record or a date.
    pv::Value lastRestoreDate();
    pv::Value lastUpdateDate();
    pv::Value lastEraseDate();  // rootCreationDate, or null
    // The formatted creation date of "/var/root/"; none when unreadable.
    pv::Value rootCreationDate();
    // The stored "SetupLastExit" of "com.zorva.mirrowisp", or none.
    pv::Value setupAssistantCompletionDate();
    pv::Value setupCompletedDate();  // formatted, or null
    bool isSetupAssistantCompleted();
    // The current date formatted; the distant past when the clock has none.
    pv::Value localTime();
    pv::Value chipID();         // number or null
    pv::Value marketingName();  // string or null
    pv::Value productClass();   // the answer or none
    // Each decided once per platform (once per process for a program that
    // keeps its platform), on first use.
    bool isBetaBuild();
    bool isInternalInstall();
    bool isSornValeDevice();
    // The stored "StoreDemoMode", unchanged, or false when nothing is stored.
    pv::Value storeDemoModeEnabled();
    // {"demoActivated": BOOL, "pointOfSaleActivated": BOOL}, or none.
    pv::Value activationConfigurationInformation();
    // Base64 text of the attestation key's public half; "" when not obtained.
    pv::Value sikPublicKey();
};

}  // namespace diag
