// The storage text log: its report, entries, date text, the seven-day limit
// kept in the calling process's preferences, and the device key.
#include "nandinfo/logs/storage_log_writer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "nandinfo/logs/log_date_text.hpp"
#include "nandinfo/logs/storage_log_entries.hpp"
#include "platform/platform.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/private_directory.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kNow = 1797768000.0;  // 2026-12-20T12:00:00Z, 13:00 in Berlin
// The name serves twice: it stands before the process id in the report's entry line, and it is the
// preferences domain in which the date of the last report is kept.
constexpr std::string_view kProcess = "storaged";
constexpr std::string_view kDateText = "2026-12-20 13:00:00 +0100";
constexpr std::string_view kDeviceKey = "E108011C-3B2E-4D1A-9F07-6C5A8B2D4E31";

// Submitted logs by file name, with their contents.
std::map<std::string, std::string> submissions(const std::string& stateDir) {
    std::map<std::string, std::string> logs;
    // With an error code, a directory that does not exist gives an empty iteration instead of an
    // exception. Tests that expect no submission rely on this, since the directory may never have
    // been created.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(stateDir) / "crashreporter" / "submissions", ec)) {
        const diag::Result<std::string> text = sim::readWholeFile(entry.path());
        EXPECT_TRUE(text) << text.status().message();
        logs[entry.path().filename().string()] = text.valueOr({});
    }
    return logs;
}

// The only submitted log's text; fails the test when there is not exactly one.
std::string onlyReport(const std::string& stateDir) {
    const auto logs = submissions(stateDir);
    EXPECT_EQ(logs.size(), 1u);
    // The function returns a value, so it cannot use ASSERT_EQ, which returns without one. The
    // check above only records the failure, and this return keeps begin() from being read on an
    // empty map.
    if (logs.size() != 1) return {};
    // rfind with position 0 matches only at the very start, so this checks the prefix of the file
    // name. Its 165 is the first argument the tests pass to NLW_WriteLog.
    EXPECT_EQ(logs.begin()->first.rfind("165_StorageStatus_", 0), 0u) << logs.begin()->first;
    return logs.begin()->second;
}

// The device is fully set up before install() makes it the one the platform calls reach. Calling
// this again with the same state directory acts as a later run that finds the earlier run's
// submissions and preferences, with the clock back at kNow.
std::unique_ptr<sim::Device> makeDevice(const std::string& stateDir, std::string_view process = kProcess) {
    auto device = std::make_unique<sim::Device>(
        sim::DeviceOptions{.stateDir = stateDir, .processName = std::string(process), .processId = 4242});
    device->setNow(kNow);
    device->setTimeZone("Europe/Berlin");
    device->setMember("crashReporter", pv::Dictionary({{"systemID", pv::String("SYS-1")},
                                                       {"hardwareModel", pv::String("ZM11")},
                                                       {"osVersion", pv::String("17.2 (21K365)")}}));
    device->setAnswer("InverseDeviceID", pv::String(kDeviceKey));
    device->install();
    return device;
}

// Reads the stored date from the preferences directly, not through the log writer, so the tests
// see what a later run would find. The value is none when nothing was stored.
pv::Value lastLoggedAt(std::string_view domain = kProcess) {
    return platform::preferences().copyValue("SSLastLoggedAt", domain);
}

class StorageLogWriter : public ::testing::Test {
protected:
    void SetUp() override { device = makeDevice(state.path()); }
    // The device may be gone already if a test stopped between two runs, hence the check. The
    // platform has to let go of it here, because the member is destroyed only after this method.
    void TearDown() override {
        if (device) expectNoLeftoverHandles(*device);
        platform::setCurrent(nullptr);
    }

    // Members are destroyed in reverse order, so with the directory declared first the device is
    // gone before its state directory is.
    sim::PrivateDirectory state = sim::PrivateDirectory::create("storage-log-writer-test");
    std::unique_ptr<sim::Device> device;
};

TEST_F(StorageLogWriter, TheReportTextIsExact) {
    // The text value "Name" must be missing from the report, because only values with a numeric
    // entry are written: "UserWamp:1.50;Count:12".
    nandinfo::NLW_WriteLog(
        "165", pv::Dictionary({{"UserWamp", pv::F64(1.5)}, {"Count", pv::I32(12)}, {"Name", pv::String("text")}}));
    const std::string report = onlyReport(state.path());
    std::smatch incident;
    // The incident id cannot be known in advance, so its form is checked here and the value found
    // is put into the expected text. All the other characters are compared exactly.
    ASSERT_TRUE(std::regex_search(report, incident, std::regex("Incident ID: ([0-9A-F-]{36})\n"))) << report;
    const std::string expected =
        "System ID: SYS-1\nHardware Model: ZM11\nOS Version: 17.2 (21K365)\nDate: " + std::string(kDateText) +
        "\nIncident ID: " + incident[1].str() + "\nCrashReporter Key: " + std::string(kDeviceKey) + "\n\n" +
        std::string(kDateText) + " storaged[4242]: UserWamp:1.50;Count:12\n";
    EXPECT_EQ(report, expected);
    EXPECT_EQ(lastLoggedAt(), pv::Date(kNow));
}

// A dictionary with nothing to print still produces a report, whose entry line ends right after
// "storaged[4242]: ".
TEST_F(StorageLogWriter, NoFiguresGiveAnEmptyEntryLineAndAnUnknownKeyShowsAsError) {
    device->setAnswer("InverseDeviceID", pv::Value());
    nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Name", pv::String("text")}}));
    const std::string report = onlyReport(state.path());
    EXPECT_NE(report.find("\nCrashReporter Key: error\n\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\n\n" + std::string(kDateText) + " storaged[4242]: \n")) << report;
}

TEST(StorageLogEntries, EachKindOfValueHasItsEntry) {
    struct Case {
        const char* name;
        pv::Value value;
        std::string_view entry;
    };
    // Single floating-point values get two decimals, so -3.456 becomes -3.46, but inside an array
    // 1.5 stays as it is. An array needs at least one number to get an entry; its texts are then
    // written as well, so "a,3,1.5" is kept while "a" and "b" alone give nothing. The text "12" is
    // not read as a number.
    const Case cases[] = {
        {"f32", pv::F32(2.5f), "K:2.50"},
        {"f64", pv::F64(1.5), "K:1.50"},
        {"f64 negative", pv::F64(-3.456), "K:-3.46"},
        {"i32", pv::I32(12), "K:12"},
        {"i8", pv::I8(-10), "K:-10"},
        {"u64", pv::U64(std::numeric_limits<std::uint64_t>::max()), "K:18446744073709551615"},
        {"boolean", pv::Bool(true), "K:1"},
        {"numbers", pv::Array({pv::I32(3), pv::I32(4)}), "K:3,4"},
        {"mixed", pv::Array({pv::String("a"), pv::I32(3), pv::F64(1.5)}), "K:a,3,1.5"},
        {"texts only", pv::Array({pv::String("a"), pv::String("b")}), ""},
        {"empty array", pv::Array(), ""},
        {"text", pv::String("12"), ""},
        {"data", pv::Data(std::vector<std::uint8_t>{1, 2}), ""},
        {"dictionary", pv::Dictionary({{"a", pv::I32(1)}}), ""},
        {"date", pv::Date(kNow), ""},
        {"null", pv::Null(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nandinfo::NLWEntryForValue("K", c.value), c.entry) << c.name;
    }
    // Keys are text, never formats; entries keep the dictionary's order.
    EXPECT_EQ(nandinfo::NLWEntriesText(pv::Dictionary({{"b%s", pv::I32(1)},
                                                       {"skip", pv::String("x")},
                                                       {"ValidityList[2]", pv::Array({pv::I32(7), pv::I32(-1)})},
                                                       {"a", pv::F32(1)}})),
              "b%s:1;ValidityList[2]:7,-1;a:1.00");
    EXPECT_EQ(nandinfo::NLWEntriesText(pv::Dictionary()), "");
}

// The limit is 7 x 86400 = 604800 seconds and is inclusive: at 604799 the report is skipped, at
// 604800 it is written. A stored date ahead of the clock holds reports back until seven days after
// that date, and a value that is not a date counts as never written.
TEST_F(StorageLogWriter, AReportWithinSevenDaysOfTheLastIsSkipped) {
    struct Case {
        const char* name;
        pv::Value stored;
        double now;
        bool written;
    };
    const Case cases[] = {
        {"one second short of seven days", pv::Date(kNow - 604799), kNow, false},
        {"exactly seven days", pv::Date(kNow - 604800), kNow, true},
        {"ahead of the clock", pv::Date(kNow + 100), kNow, false},
        {"short of seven days after a date ahead", pv::Date(kNow + 100), kNow + 100 + 604799, false},
        {"seven days after a date ahead", pv::Date(kNow + 100), kNow + 100 + 604800, true},
        {"never written", pv::Value(), kNow, true},
        {"not a date", pv::String("2026-12-20"), kNow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own directory and device, so the date stored by one case cannot decide
        // the next.
        sim::PrivateDirectory caseState = sim::PrivateDirectory::create("storage-log-writer-case");
        const auto caseDevice = makeDevice(caseState.path());
        caseDevice->setNow(c.now);
        // The "never written" case holds an empty value, which tests as false, so its preferences
        // stay untouched.
        if (c.stored) {
            ASSERT_TRUE(platform::preferences().setValue("SSLastLoggedAt", c.stored, kProcess));
        }

        nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Count", pv::I32(1)}}));

        EXPECT_EQ(submissions(caseState.path()).size(), c.written ? 1u : 0u);
        // Both dates are in UTC, unlike the local date text of the report. For the first case the
        // line reads "Last written at 2026-12-13T12:00:01Z current 2026-12-20T12:00:00Z".
        const std::string skipped = "NANDLogWriter:Last written at " + pv::formatIsoDate(c.stored.dateSeconds()) +
                                    " current " + pv::formatIsoDate(c.now) + " :skipped";
        if (c.written) {
            EXPECT_EQ(lastLoggedAt(), pv::Date(c.now));
            EXPECT_EQ(caseDevice->logs().countSubstring("syslog", -1, "", "NANDLogWriter"), 0u);
        } else {
            // A skipped report leaves the stored date alone. If it were moved forward, a process
            // that tries often would never reach the end of its seven days.
            EXPECT_EQ(lastLoggedAt(), c.stored);
            EXPECT_LOG(*caseDevice, "syslog", -1, "notice", skipped);
        }
    }
    // The case devices were installed over the fixture's and are destroyed by now, so the
    // fixture's device is put back before TearDown uses the platform.
    device->install();
}

// Absent figures must store no date, or the second call, made at the same time, would fall within
// the seven days and be skipped. An empty dictionary is not absent and does give a report.
TEST_F(StorageLogWriter, AbsentFiguresWriteNothingAndDoNotHoldTheNextReportBack) {
    nandinfo::NLW_WriteLog("165", pv::Value());
    EXPECT_TRUE(submissions(state.path()).empty());
    EXPECT_TRUE(lastLoggedAt().isNone());

    nandinfo::NLW_WriteLog("165", pv::Dictionary());
    EXPECT_EQ(submissions(state.path()).size(), 1u);
}

// The date is stored even when the service fails to keep the log, so a failed report is not tried
// again until the seven days are over.
TEST_F(StorageLogWriter, AReportTheServiceCouldNotKeepStillCountsAsWritten) {
    device->faults().failing.insert("crashReporter.writeLogForSubmission");
    nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Count", pv::I32(1)}}));
    EXPECT_TRUE(submissions(state.path()).empty());
    EXPECT_EQ(lastLoggedAt(), pv::Date(kNow));
}

TEST_F(StorageLogWriter, TheLimitHoldsAcrossRunsOfTheSameProcessOnly) {
    nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Count", pv::I32(1)}}));
    ASSERT_EQ(submissions(state.path()).size(), 1u);
    // The platform lets go of the device before it is destroyed, so it does not keep pointing at a
    // dead object. The same order is kept before the next run below.
    platform::setCurrent(nullptr);
    device.reset();

    // A later run of the same process, an hour on, sharing the state directory.
    device = makeDevice(state.path());
    device->setNow(kNow + 3600);
    nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Count", pv::I32(2)}}));
    EXPECT_EQ(submissions(state.path()).size(), 1u);
    EXPECT_LOG_COUNT(*device, "syslog", -1, "notice",
                     "NANDLogWriter:Last written at 2026-12-20T12:00:00Z current 2026-12-20T13:00:00Z :skipped", 1);
    platform::setCurrent(nullptr);
    device.reset();

    // Another process keeps its own date in its own preferences.
    device = makeDevice(state.path(), "otherproc");
    // The clock is back at kNow and the directory already holds a report, so only the separate
    // preferences domain lets this one through.
    nandinfo::NLW_WriteLog("165", pv::Dictionary({{"Count", pv::I32(3)}}));
    EXPECT_EQ(submissions(state.path()).size(), 2u);
    EXPECT_EQ(lastLoggedAt("otherproc"), pv::Date(kNow));
}

TEST_F(StorageLogWriter, TheCrashReporterKeyIsTheInverseDeviceIDOrError) {
    EXPECT_EQ(nandinfo::GetCrashReporterKey(), pv::String(kDeviceKey));
    // An answer of another type is not turned into text: the number 7 gives "error", just like no
    // answer at all.
    device->setAnswer("InverseDeviceID", pv::I32(7));
    EXPECT_EQ(nandinfo::GetCrashReporterKey(), pv::String("error"));
    device->setAnswer("InverseDeviceID", pv::Value());
    EXPECT_EQ(nandinfo::GetCrashReporterKey(), pv::String("error"));
}

TEST(StorageLogDateText, FormatsInTheNamedZone) {
    struct Case {
        double seconds;
        std::string_view zone, text;
    };
    // Berlin is an hour ahead in December and two in July. Monrovia's offset in 1970 has seconds,
    // 44 minutes 30 behind, so time zero shows as 23:15:30 on the day before and the offset grows
    // to six digits. Fractions round down, not towards zero: -0.5 is 23:59:59 of the previous day.
    // A time that is not a number or is far out of range gives an empty text.
    const Case cases[] = {
        {kNow, "Europe/Berlin", "2026-12-20 13:00:00 +0100"},
        {1782907200.0, "Europe/Berlin", "2026-07-01 14:00:00 +0200"},
        {kNow, "America/St_Johns", "2026-12-20 08:30:00 -0330"},
        {0.0, "Africa/Monrovia", "1969-12-31 23:15:30 -004430"},
        {kNow + 0.999, "UTC", "2026-12-20 12:00:00 +0000"},
        {-0.5, "UTC", "1969-12-31 23:59:59 +0000"},
        // Names that are not plain names of the zone database are UTC.
        {kNow, "No/Such_Zone", "2026-12-20 12:00:00 +0000"},
        {kNow, "../../../../etc/passwd", "2026-12-20 12:00:00 +0000"},
        {kNow, "/usr/share/zoneinfo/Asia/Tokyo", "2026-12-20 12:00:00 +0000"},
        {kNow, "", "2026-12-20 12:00:00 +0000"},
        {std::nan(""), "UTC", ""},
        {1e300, "UTC", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nandinfo::NLWDateText(c.seconds, c.zone), c.text) << c.zone << " " << c.seconds;
    }
}

}  // namespace
