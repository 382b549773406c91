// The system identity reporter on devices built in code: the attribute table
// in order with its values, the per-accessor log lines, and what each
// accessor gives when its source is missing, odd or failing.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_classes.hpp"
#include "components/component_system_base.hpp"
#include "pv/json.hpp"
#include "reporter/report_controller.hpp"
#include "support/sim_fixture.hpp"

namespace {

using Keys = std::vector<std::string>;

// A text that does not parse marks the test as failed without stopping it, which lets the helper
// be used inside expressions and table rows.
double iso(const char* text) {
    double seconds = 0;
    EXPECT_TRUE(pv::parseIsoDate(text, seconds)) << text;
    return seconds;
}

pv::Value isoDate(const char* text) { return pv::Date(iso(text)); }

pv::Value bytes(std::vector<std::uint8_t> b) { return pv::Data(std::move(b)); }

// Every line the reporter wrote to the diagnostics log, as "LEVEL: TEXT".
std::vector<std::string> diagLines(const sim::LogRecorder& logs) {
    std::vector<std::string> out;
    for (const sim::LogLine& line : logs.lines()) {
        // Lines of other channels and categories are dropped and the order is kept, so comparing
        // the whole result also checks the order in which accessors ran.
        if (line.channel == "diag" && line.category == 6) out.push_back(line.level + ": " + line.text);
    }
    return out;
}

// Holds a reporter on a device with a fixed clock and time zone. Tests either fill in all sources
// with answerEverything() or set just the one they study, then read the table through report() or
// call an accessor directly. The difference matters: several accessors return none where the table
// stores null or leaves the key out.
class SystemBaseReporter : public SimTest {
protected:
    // The clock and zone are set after the base class has set up the device. With both fixed,
    // formatted dates and the uptime can be compared as exact text.
    void SetUp() override {
        SimTest::SetUp();
        device.setNow(iso("2026-12-20T12:00:00Z"));
        device.setTimeZone("UTC");
    }

    // A device that answers every source of the table.
    void answerEverything() {
        // Replaces the UTC of SetUp, so that the expected dates show a real offset and a change to
        // summer time.
        device.setTimeZone("Europe/Berlin");
        // From 08:00 to 12:00 on the next day is 28 hours, or 100800 seconds. The extra half
        // second makes the expected uptime 100800.5 and shows that fractions survive.
        device.setBootTime(iso("2026-12-19T08:00:00Z") - 0.5);
        device.setAnswer("UniqueChipID", pv::I64(0x1A2B3C));
        device.setAnswer("UserAssignedDeviceName", pv::String("Den"));
        device.setAnswer("DeviceColor", pv::String("silver"));
        device.setAnswer("ProductType", pv::String("MediaBox11,1"));
        device.setAnswer("ProductVersion", pv::String("17.2"));
        device.setAnswer("CPUArchitecture", pv::String("arm64"));
        device.setAnswer("UniqueDeviceID", pv::String("UDID-1"));
        device.setAnswer("ModelNumber", pv::String("MN873"));
        device.setAnswer("RegulatoryModelNumber", pv::String("Z2843"));
        device.setAnswer("BuildVersion", pv::String("21K365"));
        device.setAnswer("SerialNumber", pv::String("SERIAL1"));
        device.setAnswer("ChipID", pv::I32(33040));
        device.setAnswer("ReleaseType", pv::String("Beta"));
        device.setAnswer("zorva-internal-install", pv::Bool(true));
        device.setAnswer("sorn-vale", pv::Bool(true));
        // The two bundle versions feed different keys: the long one is reported as
        // diagnosticsBuild, the short one as diagnosticsVersion.
        device.setMember("bundle", pv::Dictionary({{"PVBundleVersion", pv::String("412.7.3")},
                                                   {"PVBundleShortVersionString", pv::String("4.12")}}));
        // Differs from the ProductVersion answer above, so systemVersion and deviceVersion cannot
        // be swapped unnoticed.
        device.setMember("deviceInfo", pv::Dictionary({{"systemVersion", pv::String("17.2.1")}}));
        device.setMember("installedVersion", pv::Dictionary({{"ProductVersion", pv::String("17.2")}}));
        // The restore, root creation and setup dates lie within half an hour but all differ, so a
        // date read from the wrong source shows in the result. The update date falls in July to
        // get the summer offset.
        device.setMember("userLog", pv::Dictionary({{"restoreDate", isoDate("2025-11-02T17:20:41Z")},
                                                    {"updateDate", isoDate("2026-07-03T03:14:07Z")}}));
        device.setMember(
            "fileAttributes",
            pv::Dictionary({{"/var/root", pv::Dictionary({{"creationDate", isoDate("2025-11-02T17:31:05Z")}})}}));
        device.setInitialPreference("com.zorva.mirrowisp", "SetupLastExit", isoDate("2025-11-02T17:45:12Z"));
        device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(true));
        device.setMember("crashReporter", pv::Dictionary({{"submissionAllowed", pv::Bool(true)}}));
        // The value 4 sets only the point-of-sale flag, so the two activation booleans come out
        // different.
        device.setMember("activation", pv::Dictionary({{"DeviceConfigurationFlags", pv::I32(4)}}));
        // The bytes 04 01 ff split into the six-bit groups 1, 0, 7 and 63, which are B, A, H and /
        // in Base64. Three bytes need no padding.
        device.setMember("attestation", pv::Dictionary({{"publicKey", bytes({0x04, 0x01, 0xff})}}));
    }

    // The parameter hides the member of the same name, so a test can pass in a second instance.
    // Starting from an empty dictionary means that every key found was written by this run.
    pv::Value report(diag::ComponentSystemBase& reporter) {
        pv::Value attributes = pv::Dictionary();
        reporter.populateAttributes(attributes);
        return attributes;
    }

    diag::ComponentSystemBase reporter;
};

TEST_F(SystemBaseReporter, StoresTheAttributeTableInOrder) {
    answerEverything();
    const pv::Value a = report(reporter);
    // The order is checked apart from the values: this list fixes the sequence of the keys, the
    // dictionary below what they hold.
    EXPECT_EQ(a.keys(), (Keys{"systemUptime",         "ecid",
                              "deviceName",           "deviceColor",
                              "deviceType",           "deviceVersion",
                              "cpuArchitecture",      "udid",
                              "modelNumber",          "regulatoryModelNumber",
                              "systemBuild",          "diagnosticsBuild",
                              "systemVersion",        "deviceSerialNumber",
                              "serialNumber",         "diagnosticsVersion",
                              "lastRestoreDate",      "lastUpdateDate",
                              "lastEraseDate",        "setupCompletedDate",
                              "localTimeZone",        "localTime",
                              "marketingVersion",     "chipID",
                              "isBetaBuild",          "isInternalInstall",
                              "sornValeDevice",       "analyticsEnabled",
                              "storeDemoModeEnabled", "sik",
                              "demoActivated",        "pointOfSaleActivated"}));
    // Each date gets the offset valid on that date, not the one valid now: 17:20:41 UTC in
    // November becomes 18:20:41 +0100, while 03:14:07 UTC in July becomes 05:14:07 +0200.
    const pv::Value expected = pv::Dictionary({
        {"systemUptime", pv::String("100800.5")},
        {"ecid", pv::String("1a2b3c")},
        {"deviceName", pv::String("Den")},
        {"deviceColor", pv::String("silver")},
        {"deviceType", pv::String("MediaBox11,1")},
        {"deviceVersion", pv::String("17.2")},
        {"cpuArchitecture", pv::String("arm64")},
        {"udid", pv::String("UDID-1")},
        {"modelNumber", pv::String("MN873")},
        {"regulatoryModelNumber", pv::String("Z2843")},
        {"systemBuild", pv::String("21K365")},
        {"diagnosticsBuild", pv::String("412.7.3")},
        {"systemVersion", pv::String("17.2.1")},
        {"deviceSerialNumber", pv::String("SERIAL1")},
        {"serialNumber", pv::String("SERIAL1")},
        {"diagnosticsVersion", pv::String("4.12")},
        {"lastRestoreDate", pv::String("2025-11-02 18:20:41 +0100")},
        {"lastUpdateDate", pv::String("2026-07-03 05:14:07 +0200")},
        {"lastEraseDate", pv::String("2025-11-02 18:31:05 +0100")},
        {"setupCompletedDate", pv::String("2025-11-02 18:45:12 +0100")},
        {"localTimeZone", pv::String("Europe/Berlin")},
        {"localTime", pv::String("2026-12-20 13:00:00 +0100")},
        {"marketingVersion", pv::String("17.2")},
        {"chipID", pv::I32(33040)},
        {"isBetaBuild", pv::Bool(true)},
        {"isInternalInstall", pv::Bool(true)},
        {"sornValeDevice", pv::Bool(true)},
        {"analyticsEnabled", pv::Bool(true)},
        {"storeDemoModeEnabled", pv::Bool(true)},
        {"sik", pv::String("BAH/")},
        {"demoActivated", pv::Bool(false)},
        {"pointOfSaleActivated", pv::Bool(true)},
    });
    // The typed form prints the kind of each value, so a mismatch such as a number against its
    // text can be seen in the failure message.
    EXPECT_EQ(a, expected) << pv::toJson(a, {pv::JsonForm::typed, 2});
    EXPECT_EQ(device.logs().count("diag", -1, "error", ""), 0u) << describeLogs(device.logs());
}

TEST_F(SystemBaseReporter, EveryAccessorButTheTwoFlagsLogsItsNameFirst) {
    answerEverything();
    report(reporter);
    std::vector<std::string> expected;
    // Some accessors call others, which adds lines: lastEraseDate is followed by rootCreationDate,
    // and setupCompletedDate by setupAssistantCompletionDate. serialNumber appears twice because
    // it fills two keys, while one activation call serves both activation keys. localTimeZone and
    // analyticsEnabled are in the table as well but leave no line here.
    for (const char* selector : {"systemUptime",
                                 "ECID",
                                 "deviceName",
                                 "deviceColor",
                                 "deviceType",
                                 "deviceVersion",
                                 "cpuArchitecture",
                                 "UDID",
                                 "modelNumber",
                                 "regulatoryModelNumber",
                                 "buildVersion",
                                 "diagnosticsBuild",
                                 "systemVersion",
                                 "serialNumber",
                                 "serialNumber",
                                 "diagnosticsVersion",
                                 "lastRestoreDate",
                                 "lastUpdateDate",
                                 "lastEraseDate",
                                 "rootCreationDate",
                                 "setupCompletedDate",
                                 "setupAssistantCompletionDate",
                                 "localTime",
                                 "marketingVersion",
                                 "chipID",
                                 "isSornValeDevice",
                                 "storeDemoModeEnabled",
                                 "sikPublicKey",
                                 "activationConfigurationInformation"}) {
        expected.push_back(std::string("default: -[ComponentSystemBase ") + selector + "]");
    }
    EXPECT_EQ(diagLines(device.logs()), expected);

    // The unreported accessors log as well; the two flags never do.
    device.logs().clear();
    // One call accounts for two of the expected lines, since it reads the completion date through
    // the other accessor.
    reporter.isSetupAssistantCompleted();
    reporter.marketingName();
    reporter.productClass();
    reporter.isBetaBuild();
    reporter.isInternalInstall();
    EXPECT_EQ(diagLines(device.logs()),
              (std::vector<std::string>{"default: -[ComponentSystemBase isSetupAssistantCompleted]",
                                        "default: -[ComponentSystemBase setupAssistantCompletionDate]",
                                        "default: -[ComponentSystemBase marketingName]",
                                        "default: -[ComponentSystemBase productClass]"}));
}

TEST_F(SystemBaseReporter, ADeviceWithNothingReportsNullsAndFallbacks) {
    device.setMember("systemInformation",
                     pv::Dictionary({{"fails", pv::Array({pv::Array({pv::I32(1), pv::I32(21)})})}}));
    const pv::Value a = report(reporter);
    // Three keys are missing altogether: deviceColor and the two activation flags. The others fall
    // back by kind: text and dates to null, the flags to false, the ecid to "0" and the key to an
    // empty string.
    const pv::Value expected = pv::Dictionary({
        {"systemUptime", pv::String("0")},
        {"ecid", pv::String("0")},
        {"deviceName", pv::Null()},
        {"deviceType", pv::Null()},
        {"deviceVersion", pv::Null()},
        {"cpuArchitecture", pv::Null()},
        {"udid", pv::Null()},
        {"modelNumber", pv::Null()},
        {"regulatoryModelNumber", pv::Null()},
        {"systemBuild", pv::Null()},
        {"diagnosticsBuild", pv::Null()},
        {"systemVersion", pv::Null()},
        {"deviceSerialNumber", pv::Null()},
        {"serialNumber", pv::Null()},
        {"diagnosticsVersion", pv::Null()},
        {"lastRestoreDate", pv::Null()},
        {"lastUpdateDate", pv::Null()},
        {"lastEraseDate", pv::Null()},
        {"setupCompletedDate", pv::Null()},
        {"localTimeZone", pv::String("UTC")},
        {"localTime", pv::String("2026-12-20 12:00:00 +0000")},
        {"marketingVersion", pv::Null()},
        {"chipID", pv::Null()},
        {"isBetaBuild", pv::Bool(false)},
        {"isInternalInstall", pv::Bool(false)},
        {"sornValeDevice", pv::Bool(false)},
        {"analyticsEnabled", pv::Bool(false)},
        {"storeDemoModeEnabled", pv::Bool(false)},
        {"sik", pv::String("")},
    });
    EXPECT_EQ(a, expected) << pv::toJson(a, {pv::JsonForm::typed, 2});
    // The fallback is an integer zero, while a measured uptime is a floating-point number.
    EXPECT_EQ(reporter.systemUptime(), pv::I32(0));
    // These accessors return none, yet lastEraseDate and setupCompletedDate in the table above,
    // which are built on them, are null.
    EXPECT_TRUE(reporter.rootCreationDate().isNone());
    EXPECT_TRUE(reporter.setupAssistantCompletionDate().isNone());
    EXPECT_FALSE(reporter.isSetupAssistantCompleted());
    EXPECT_TRUE(reporter.productClass().isNone());
    EXPECT_TRUE(reporter.marketingName().isNull());
    EXPECT_LOG(device, "diag", 6, "error", "Failed to retrieve SIK Key with error: no attestation key of type 0");
    EXPECT_LOG(device, "diag", 6, "error", "Error: activation record is NULL");
    // SetUp gave the device a clock, so this message would mean that the date was lost on the way.
    EXPECT_NO_LOG(device, "diag", 6, "error", "Current date is nil.");
}

TEST_F(SystemBaseReporter, UptimeIsUnsignedNanosecondsSinceBootDividedOut) {
    struct Case {
        double now, boot;
        const char* text;
    };
    const double t = iso("2026-12-20T12:00:00Z");
    // Boot and current time are subtracted as unsigned 64-bit nanoseconds. One second backwards is
    // 2^64 - 1,000,000,000 = 18446744072709551616, and divided by 10^9 that prints as
    // 18446744072.709553, the nearest double. A whole number of seconds prints without a fraction.
    const Case cases[] = {
        {t, t - 100800, "100800"},
        // The microseconds borrow from the seconds.
        {t + 0.25, t - 99.5, "99.75"},
        {t, t, "0"},
        // A clock behind the boot time wraps around, as unsigned arithmetic does.
        {t, t + 1, "18446744072.709553"},
    };
    for (const Case& c : cases) {
        device.setNow(c.now);
        device.setBootTime(c.boot);
        const pv::Value a = report(reporter);
        // The same reporter serves every row, so the uptime has to be worked out anew at each
        // report.
        EXPECT_EQ(a.get("systemUptime").str(), c.text) << c.now - c.boot;
    }
    // The table stores text, whereas the accessor itself gives a number.
    EXPECT_EQ(reporter.systemUptime().numberType(), pv::NumberType::f64);
}

TEST_F(SystemBaseReporter, EcidIsLowerCaseHexadecimalWithoutLeadingZeros) {
    struct Case {
        pv::Value answer;
        const char* text;
    };
    // The number is taken as 64 unsigned bits, so -1 becomes sixteen f digits. The string "255" is
    // not converted: like a missing answer it counts as zero.
    const Case cases[] = {
        {pv::I64(255), "ff"},
        {pv::Value(), "0"},
        {pv::I64(0x000ABCDEF0123), "abcdef0123"},
        {pv::I64(-1), "ffffffffffffffff"},
        {pv::String("255"), "0"},
    };
    for (const Case& c : cases) {
        device.setAnswer("UniqueChipID", c.answer);
        EXPECT_EQ(report(reporter).get("ecid"), pv::String(c.text)) << c.answer.describe();
    }
}

TEST_F(SystemBaseReporter, DeviceColorIsStoredOnlyAsANonEmptyKnownString) {
    struct Case {
        pv::Value answer;
        bool stored;
    };
    // The comparison with "unknown" is exact: "Unknown" with a capital letter is stored like a
    // real color. An empty text, a number and a missing answer all leave the key out.
    const Case cases[] = {
        {pv::String("unknown"), false}, {pv::String(""), false},       {pv::Value(), false}, {pv::I32(3), false},
        {pv::String("gold"), true},     {pv::String("Unknown"), true},
    };
    for (const Case& c : cases) {
        device.setAnswer("DeviceColor", c.answer);
        pv::Value attributes = pv::Dictionary();
        reporter.populateAttributes(attributes);
        EXPECT_EQ(attributes.contains("deviceColor"), c.stored) << c.answer.describe();
        if (c.stored) {
            EXPECT_EQ(attributes.get("deviceColor"), c.answer);
        }
    }
    // Absent means untouched: a value the host already had stays.
    device.setAnswer("DeviceColor", pv::String("unknown"));
    // Starts from a filled dictionary, which tells leaving the key alone apart from removing it or
    // setting it to null.
    pv::Value attributes = pv::Dictionary({{"deviceColor", pv::String("host's")}});
    reporter.populateAttributes(attributes);
    EXPECT_EQ(attributes.get("deviceColor"), pv::String("host's"));
    // The accessor already turns "unknown" into none, and the table then skips the key.
    EXPECT_TRUE(reporter.deviceColor().isNone());
}

TEST_F(SystemBaseReporter, LocalTimeWithoutACurrentDateShowsTheDistantPast) {
    device.setNoCurrentDate();
    // A missing date is formatted as the first moment of year 1 instead of giving null, so the key
    // always holds text. The error line is the only sign that the clock failed.
    EXPECT_EQ(reporter.localTime(), pv::String("0001-01-01 00:00:00 +0000"));
    EXPECT_LOG_COUNT(device, "diag", 6, "error", "Current date is nil.", 1);
}

TEST_F(SystemBaseReporter, DatesOfTheLatestUserLogAndTheRootDirectory) {
    // A record with a restore but no update.
    device.setMember("userLog", pv::Dictionary({{"restoreDate", isoDate("2025-01-02T03:04:05Z")}}));
    EXPECT_EQ(reporter.lastRestoreDate(), pv::String("2025-01-02 03:04:05 +0000"));
    // A record that exists but lacks one date gives the same null as no record at all, as the next
    // step shows.
    EXPECT_TRUE(reporter.lastUpdateDate().isNull());
    // No record at all.
    device.setMember("userLog", pv::Value());
    EXPECT_TRUE(reporter.lastRestoreDate().isNull());
    EXPECT_TRUE(reporter.lastUpdateDate().isNull());
    // The erase date is the creation date of "/var/root/".
    device.setMember(
        "fileAttributes",
        pv::Dictionary({{"/var/root", pv::Dictionary({{"creationDate", isoDate("2024-05-06T07:08:09Z")}})}}));
    EXPECT_EQ(reporter.rootCreationDate(), pv::String("2024-05-06 07:08:09 +0000"));
    EXPECT_EQ(reporter.lastEraseDate(), pv::String("2024-05-06 07:08:09 +0000"));
    // The directory's attributes can be read but hold no creation date. The inner accessor then
    // gives none and the outer one null, the same split as on the empty device.
    device.setMember("fileAttributes", pv::Dictionary({{"/var/root", pv::Dictionary()}}));
    EXPECT_TRUE(reporter.rootCreationDate().isNone());
    EXPECT_TRUE(reporter.lastEraseDate().isNull());
}

TEST_F(SystemBaseReporter, SetupCompletionComesFromTheSetupAssistantsPreference) {
    struct Case {
        pv::Value stored;
        pv::Value completedDate;
        bool completed;
    };
    // Completion asks only whether something other than null is stored, while the formatted date
    // needs a real date. A text such as "yesterday" therefore counts as completed and still has no
    // date.
    const Case cases[] = {
        {isoDate("2025-11-02T17:45:12Z"), pv::String("2025-11-02 17:45:12 +0000"), true},
        {pv::Value(), pv::Null(), false},
        {pv::Null(), pv::Null(), false},
        // Not a date: nothing to format, though something is stored.
        {pv::String("yesterday"), pv::Null(), true},
    };
    for (const Case& c : cases) {
        platform::preferences().setValue("SetupLastExit", c.stored, "com.zorva.mirrowisp");
        EXPECT_EQ(reporter.setupCompletedDate(), c.completedDate) << c.stored.describe();
        EXPECT_EQ(reporter.isSetupAssistantCompleted(), c.completed) << c.stored.describe();
        // Hands back the stored value itself, unformatted and whatever its kind; the formatting
        // happens in setupCompletedDate.
        EXPECT_EQ(reporter.setupAssistantCompletionDate(), c.stored);
    }
}

TEST_F(SystemBaseReporter, StoreDemoModeIsStoredUnchangedOrFalse) {
    // Nothing has been stored yet, so this is the default.
    EXPECT_EQ(reporter.storeDemoModeEnabled(), pv::Bool(false));
    // A stored 3 or "on" reaches the report as it is, so a reader of the key cannot count on a
    // boolean.
    for (const pv::Value& stored : {pv::Bool(true), pv::I32(3), pv::String("on")}) {
        device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", stored);
        EXPECT_EQ(report(reporter).get("storeDemoModeEnabled"), stored) << stored.describe();
    }
}

TEST_F(SystemBaseReporter, BuildFlagsAreDecidedOnceForTheProcess) {
    // The first question fixes each flag, so this test needs both still undecided when it starts.
    // One is set to true and the other to false, which lets the reversed answers below show a
    // change in either direction.
    device.setAnswer("ReleaseType", pv::String("Beta"));
    device.setAnswer("zorva-internal-install", pv::Bool(false));
    EXPECT_TRUE(reporter.isBetaBuild());
    EXPECT_FALSE(reporter.isInternalInstall());
    device.setAnswer("ReleaseType", pv::String("Release"));
    device.setAnswer("zorva-internal-install", pv::Bool(true));
    // A new instance still reports the first decision, so the flags are not kept per object.
    diag::ComponentSystemBase another;
    const pv::Value a = report(another);
    EXPECT_EQ(a.get("isBetaBuild"), pv::Bool(true));
    EXPECT_EQ(a.get("isInternalInstall"), pv::Bool(false));
    // The sorn-vale answer is asked every time.
    device.setAnswer("sorn-vale", pv::Bool(true));
    EXPECT_TRUE(another.isSornValeDevice());
    device.setAnswer("sorn-vale", pv::Bool(false));
    EXPECT_FALSE(another.isSornValeDevice());
}

TEST_F(SystemBaseReporter, ActivationFlagsGiveTwoBooleans) {
    struct Case {
        std::int32_t flags;
        bool demo, pointOfSale;
    };
    // The value 2 switches on the demo flag and 4 the point-of-sale flag; 6 is both together. 1
    // sets neither, and -1 has all bits set, so other bits do not get in the way.
    const Case cases[] = {{6, true, true}, {1, false, false}, {2, true, false}, {4, false, true}, {-1, true, true}};
    for (const Case& c : cases) {
        device.setMember("activation", pv::Dictionary({{"DeviceConfigurationFlags", pv::I32(c.flags)}}));
        const pv::Value a = report(reporter);
        EXPECT_EQ(a.get("demoActivated"), pv::Bool(c.demo)) << c.flags;
        EXPECT_EQ(a.get("pointOfSaleActivated"), pv::Bool(c.pointOfSale)) << c.flags;
    }
}

TEST_F(SystemBaseReporter, AnActivationErrorMergesNothing) {
    // An error and a missing record both leave the two keys out, but they log different lines. The
    // last check makes sure that an error is not reported a second time as a missing record.
    device.setMember("activation", pv::Dictionary({{"error", pv::String("lockdown unavailable")}}));
    const pv::Value a = report(reporter);
    EXPECT_FALSE(a.contains("demoActivated"));
    EXPECT_FALSE(a.contains("pointOfSaleActivated"));
    EXPECT_LOG(device, "diag", 6, "error", "Could not get activation record with error: lockdown unavailable");
    EXPECT_NO_LOG(device, "diag", 6, "error", "Error: activation record is NULL");
}

TEST_F(SystemBaseReporter, AttestationKeyFailuresGiveTheEmptyStringAndOneLine) {
    struct Case {
        pv::Value member;
        const char* line;
    };
    // The rows fail one stage after the other: getting the key, getting its public half and
    // exporting that. A failure without an error text prints "(null)", and the middle stage has a
    // line with no error part.
    const Case cases[] = {
        {pv::Dictionary({{"fails", pv::String("key")}, {"error", pv::String("SEP busy")}}),
         "Failed to retrieve SIK Key with error: SEP busy"},
        {pv::Dictionary({{"fails", pv::String("key")}}), "Failed to retrieve SIK Key with error: (null)"},
        {pv::Dictionary({{"fails", pv::String("publicKey")}}), "Failed to retrieve public SIK Key."},
        {pv::Dictionary({{"fails", pv::String("externalRepresentation")}, {"error", pv::String("not exportable")}}),
         "Failed to retrieve data for public SIK key with error: not exportable"},
    };
    for (const Case& c : cases) {
        // Without this, the lines of earlier rows would add to the count below.
        device.logs().clear();
        device.setMember("attestation", c.member);
        EXPECT_EQ(report(reporter).get("sik"), pv::String("")) << c.line;
        std::size_t errors = 0;
        // Adds one for each line that begins with the prefix. No activation record is set in this
        // test, so the report also logs an error about that; it begins with "error: Error" and is
        // not counted.
        for (const std::string& line : diagLines(device.logs())) errors += line.rfind("error: Failed", 0) == 0;
        EXPECT_EQ(errors, 1u) << describeLogs(device.logs());
        EXPECT_LOG(device, "diag", 6, "error", c.line);
    }
}

TEST_F(SystemBaseReporter, SikIsStandardBase64OfTheKeysExternalRepresentation) {
    // 65 bytes are 21 full groups of three and two bytes over, so the text has 22 groups of four
    // characters, 88 in all, the last of them padding.
    std::vector<std::uint8_t> key(65);
    // The bytes start at 0xf8 and wrap to 0 at index 8. The first six, f8 to fd, encode to
    // "+Pn6+/z9", which brings in both special characters at once.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xf8 + i);
    device.setMember("attestation", pv::Dictionary({{"publicKey", bytes(key)}}));
    const std::string text = reporter.sikPublicKey().str();
    EXPECT_EQ(text.size(), 88u);
    EXPECT_EQ(text.substr(0, 8), "+Pn6+/z9");  // '+' and '/' of the standard alphabet
    EXPECT_EQ(text.substr(86), "g=");          // 65 bytes: one padding character
    std::vector<std::uint8_t> back;
    // Decoding the text again covers the bytes in the middle, which the two short samples do not
    // touch.
    ASSERT_TRUE(pv::base64Decode(text, back));
    EXPECT_EQ(back, key);
}

TEST_F(SystemBaseReporter, SerialNumberIsAskedTwiceAndStoredTwice) {
    device.setAnswer("SerialNumber", pv::String("QX7K2M9LPT4V"));
    const pv::Value a = report(reporter);
    EXPECT_EQ(a.get("deviceSerialNumber"), pv::String("QX7K2M9LPT4V"));
    EXPECT_EQ(a.get("serialNumber"), a.get("deviceSerialNumber"));
    // Two lines show that the accessor runs once for each key instead of its first result being
    // copied.
    EXPECT_LOG_COUNT(device, "diag", 6, "default", "-[ComponentSystemBase serialNumber]", 2);
}

TEST_F(SystemBaseReporter, NoFailingPlatformCallBreaksTheReport) {
    answerEverything();
    // The first run only counts and names the platform calls. Each run of the loop then fails a
    // single one of them, numbered from 1, so every counted position gets its turn.
    device.faults().tracing = true;
    report(reporter);
    const std::uint64_t calls = device.faults().calls;
    // Guards the loop below: if few or no calls were counted, it would pass without testing much.
    ASSERT_GT(calls, 20u);
    for (std::uint64_t failAt = 1; failAt <= calls; ++failAt) {
        // The count has to restart before each run, because failAt refers to a position within one
        // report.
        device.faults().calls = 0;
        device.faults().failAt = failAt;
        const pv::Value a = report(reporter);
        // The full table has 32 keys. Only deviceColor and the two activation flags may be left
        // out, which leaves 29; a smaller count means that the failure cut the report short.
        EXPECT_GE(a.count(), 29u) << "failing call " << failAt << ": " << device.faults().trace[failAt - 1];
        // The key entry stays a string even when its own source fails, since it falls back to the
        // empty one.
        EXPECT_TRUE(a.get("sik").isString());
    }
}

TEST_F(SystemBaseReporter, TheControllerReachesItAsSystemBase) {
    // Classes are registered, the identity is set and the context is given before the controller
    // is asked anything. The pair "System" and "Base" has to lead to this reporter.
    diag::registerComponentClasses();
    diag::ReportController controller;
    controller.setComponentIdentity(diag::RHComponentIdentity{"System", "Base"});
    controller.setupWithContext(pv::Dictionary());
    EXPECT_TRUE(controller.isPresent());
    pv::Value attributes = pv::Dictionary();
    controller.populateAttributes(attributes);
    // The first key shows whose table was written, and the log line at the end confirms it by
    // class name.
    EXPECT_EQ(attributes.keys().front(), "systemUptime");
    EXPECT_FALSE(attributes.contains("qobsID"));
    EXPECT_LOG(device, "diag", 6, "default", "Running [ComponentSystemBase]");
}

}  // namespace
