// `diagreport System` on the default device, and on small profiles for the
// clock's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using Keys = std::vector<std::string>;

// Runs diagreport for the System component and checks identity, clock and activation attributes.
// The list below gives the 32 keys that System:Base reports, in order; plain System adds three
// more behind them. The fixture's attributes() runs the tool, checks for success and returns the
// attributes of the first report, optionally handing back the raw run for its log. The default
// device has a fixed clock, and single tests move it with --now or replace the device with a
// profile written to the state directory.
const Keys kBaseKeys = {"systemUptime",         "ecid",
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
                        "demoActivated",        "pointOfSaleActivated"};

// The state directory belongs to the fixture, so a test can place a profile there before the run
// and read saved preferences after it.
class DiagreportSystem : public ::testing::Test {
protected:
    tooltest::TempDir state;

    // The attributes of the one report, from typed JSON output.
    pv::Value attributes(std::vector<std::string> args, tooltest::ToolRun* keep = nullptr) {
        // The common options go in front, so a test passes the component first and may follow it
        // with options such as --now.
        args.insert(args.begin(), {"--state", state.path(), "--format", "typed", "-v"});
        const tooltest::ToolRun r = tooltest::runTool(DIAG_TOOL_DIAGREPORT, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const diag::Result<pv::Value> doc = pv::fromJson(r.out);
        EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
        // The run is copied out before the document is taken apart, so the caller has the log even
        // when parsing failed.
        if (keep != nullptr) *keep = r;
        const pv::Value report = doc.valueOr(pv::Value()).get("reports").at(0);
        EXPECT_EQ(report.get("present"), pv::Bool(true));
        return report.get("attributes");
    }
};

TEST_F(DiagreportSystem, DefaultDeviceReportsWhoItIs) {
    tooltest::ToolRun r;
    const pv::Value a = attributes({"System"}, &r);
    Keys keys = kBaseKeys;
    // The three keys come after the base table, not sorted into it.
    keys.insert(keys.end(), {"qobsID", "mediaID", "voiceOverEnabled"});
    EXPECT_EQ(a.keys(), keys);
    EXPECT_EQ(a.get("systemUptime"), pv::String("100800"));  // booted 28 hours before now
    EXPECT_EQ(a.get("ecid"), pv::String("a1c2e3b4d801e"));
    EXPECT_EQ(a.get("systemVersion"), pv::String("17.2"));
    EXPECT_EQ(a.get("localTimeZone"), pv::String("Europe/Berlin"));
    // The device's now is 12:00 UTC, shown as 13:00 in Berlin winter time.
    EXPECT_EQ(a.get("localTime"), pv::String("2026-12-20 13:00:00 +0100"));
    EXPECT_EQ(a.get("lastRestoreDate"), pv::String("2025-11-02 18:20:41 +0100"));
    EXPECT_EQ(a.get("lastEraseDate"), pv::String("2025-11-02 18:31:05 +0100"));
    EXPECT_EQ(a.get("setupCompletedDate"), pv::String("2025-11-02 18:45:12 +0100"));
    EXPECT_EQ(a.get("chipID"), pv::I32(33040));
    EXPECT_EQ(a.get("analyticsEnabled"), pv::Bool(true));
    EXPECT_EQ(a.get("sik").str().size(), 88u);
    EXPECT_TRUE(a.get("qobsID").isString());
    EXPECT_EQ(a.get("voiceOverEnabled"), pv::Bool(false));

    const std::vector<std::string> err = tooltest::lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front(), "diag[6] default: Running [ComponentSystem]");
    EXPECT_EQ(err.size(), 30u) << r.err;  // the running line and 29 accessor lines, no errors
    // The line count alone would miss an accessor line replaced by an error, so errors are looked
    // for separately.
    EXPECT_EQ(r.err.find(" error: "), std::string::npos) << r.err;

    // The two identifiers renewed the expiration date, 14 days after now.
    const diag::Result<pv::Value> prefs = pv::fromJson(state.read("preferences/com.zorva.Diagnostics.json"));
    ASSERT_TRUE(prefs.ok()) << prefs.status().message();
    // 1797768000 is the device's now, 2026-12-20 12:00 UTC, in Unix seconds, and 1209600 is 14
    // times 86400. The date counts from the device's clock, not the computer's.
    EXPECT_EQ(prefs.value().get("MediaIDsExpirationDate"), pv::Date(1797768000.0 + 1209600.0));
}

TEST_F(DiagreportSystem, BaseReportsTheTableWithoutTheIdentifiers) {
    EXPECT_EQ(attributes({"System:Base"}).keys(), kBaseKeys);
}

TEST_F(DiagreportSystem, NowMovesTheLocalTimeAndTheUptime) {
    const pv::Value a = attributes({"System", "--now", "2026-12-19T09:30:00Z"});
    EXPECT_EQ(a.get("localTime"), pv::String("2026-12-19 10:30:00 +0100"));
    // The default device booted at 08:00 UTC on 19 December, 28 hours before its usual now. With
    // now at 09:30 that day, 90 minutes or 5400 seconds remain.
    EXPECT_EQ(a.get("systemUptime"), pv::String("5400"));
}

TEST_F(DiagreportSystem, AClockWithoutACurrentDateShowsTheDistantPast) {
    // The null now stands for a clock without a date, while the boot time is still given. The
    // fails entry makes a lookup fail, so the missing system version can be checked as well.
    state.write("device.json", R"({"clock": {"now": null, "boot": "2026-12-19T08:00:00Z", "timeZone": "UTC"},
                                    "systemInformation": {"fails": [[1, 21]]}})");
    tooltest::ToolRun r;
    const pv::Value a = attributes({"System", "--device", state.file("device.json")}, &r);
    EXPECT_EQ(a.get("localTime"), pv::String("0001-01-01 00:00:00 +0000"));
    // No uptime can be worked out without a current date, so it reads 0 instead of some huge
    // difference from the distant past.
    EXPECT_EQ(a.get("systemUptime"), pv::String("0"));
    EXPECT_TRUE(a.get("systemVersion").isNull());
    // With no activation record the key is left out, not reported as false.
    EXPECT_FALSE(a.contains("demoActivated"));
    const std::vector<std::string> err = tooltest::lines(r.err);
    // Whole lines are searched for in whatever order they come, so other messages may stand
    // between them.
    for (const char* line : {"diag[6] error: Current date is nil.", "diag[6] error: Error: activation record is NULL",
                             "diag[6] error: Failed to retrieve SIK Key with error: no attestation key of type 0"}) {
        EXPECT_NE(std::find(err.begin(), err.end(), line), err.end()) << line << "\n" << r.err;
    }
}

}  // namespace
