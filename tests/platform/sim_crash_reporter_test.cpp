// The simulated crash-report support service: identifiers from the profile
// member, fresh incident identifiers, the structured-data log file and the
// files of logs for submission.
#include "platform/sim/sim_crash_reporter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/private_directory.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Drives the simulated crash-report service through platform::crashReporter() and checks both what
// it returns and what it leaves on disk. The device's "crashReporter" member feeds the identifiers
// and decides whether there is a service at all, while a fixed clock makes the file names
// predictable. Structured records become lines of crashreporter/structured.jsonl, and each log for
// submission becomes a file in crashreporter/submissions; helpers read both back from the state
// directory. writerOf supplies the callback that fills a submission and can count its calls, which
// shows whether a refusal came before the callback ran.
pv::Value crashReporterMember() {
    return pv::Dictionary({{"systemID", pv::String("SYS-1")},
                           {"hardwareModel", pv::String("ZM11")},
                           {"osVersion", pv::String("17.2 (21K365)")},
                           {"submissionAllowed", pv::Bool(false)}});
}

// A failed read marks the test as failed but does not stop it; the caller goes on with an empty
// text.
std::string readFile(const fs::path& path) {
    const diag::Result<std::string> text = sim::readWholeFile(path);
    EXPECT_TRUE(text) << path << ": " << text.status().message();
    return text.valueOr({});
}

// Every line of the structured-data log, each parsed back from its JSON.
std::vector<pv::Value> structuredLines(const std::string& stateDir) {
    return readJsonLines((fs::path(stateDir) / "crashreporter" / "structured.jsonl").string());
}

// Names of the files in the submissions folder.
std::set<std::string> submissionFiles(const std::string& stateDir) {
    std::set<std::string> names;
    // With an error code, a missing folder gives an empty range instead of an exception, so "no
    // folder yet" reads as no files.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(stateDir) / "crashreporter" / "submissions", ec)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The text is moved into the callback, which then owns it. The counter is only pointed to, so it
// must live until the callback has run; null means no counting.
platform::SubmissionLogWriter writerOf(std::string text, int* calls = nullptr) {
    return [text = std::move(text), calls](platform::SubmissionLogFile& file) {
        if (calls) ++*calls;
        EXPECT_TRUE(file.write(text));
    };
}

class SimCrashReporter : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // The clock is set to one moment, so submissions in a test carry the same stamp,
        // 20261220T120000Z, and differ only in the number after it.
        device.setNow(1797768000.0);  // 2026-12-20T12:00:00Z
        device.setMember("crashReporter", crashReporterMember());
    }
};

TEST_F(SimCrashReporter, IdentifiersComeFromTheMemberAndEachIncidentIsNew) {
    platform::CrashReporter& service = platform::crashReporter();
    EXPECT_EQ(service.copySystemIdentifier(0), pv::String("SYS-1"));
    // The member holds a single system identifier: 0 yields it and 1 yields none.
    EXPECT_TRUE(service.copySystemIdentifier(1).isNone());
    EXPECT_EQ(service.copyHardwareModel(), pv::String("ZM11"));
    EXPECT_EQ(service.copyOSVersion(), pv::String("17.2 (21K365)"));

    const pv::Value first = service.copyNewIncidentIdentifier();
    const pv::Value second = service.copyNewIncidentIdentifier();
    // The layout of a random (version 4) UUID in upper case: the third group starts with 4 and the
    // fourth with 8, 9, A or B.
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(first.str(), uuid)) << first.str();
    EXPECT_TRUE(std::regex_match(second.str(), uuid)) << second.str();
    EXPECT_NE(first.str(), second.str());

    // A member without a text leaves that identifier unknown.
    device.setMember("crashReporter", pv::Dictionary({{"hardwareModel", pv::I32(5)}}));
    // The new member lacks systemID altogether and has a number for hardwareModel; absent and
    // wrongly typed entries both give none.
    EXPECT_TRUE(service.copySystemIdentifier(0).isNone());
    EXPECT_TRUE(service.copyHardwareModel().isNone());
    // Incident identifiers need the member to be there but take nothing from it.
    EXPECT_FALSE(service.copyNewIncidentIdentifier().isNone());
}

TEST_F(SimCrashReporter, WithoutTheMemberThereIsNoServiceAndNothingIsKept) {
    // An empty value takes the member away, which is different from a dictionary without the
    // expected keys: here even new incident identifiers stop.
    device.setMember("crashReporter", pv::Value());
    platform::CrashReporter& service = platform::crashReporter();
    EXPECT_TRUE(service.copySystemIdentifier(0).isNone());
    EXPECT_TRUE(service.copyNewIncidentIdentifier().isNone());
    EXPECT_FALSE(service.writeStructuredData(176, pv::Dictionary({{"Bus", pv::I32(0)}})));
    int calls = 0;
    EXPECT_FALSE(service.writeLogForSubmission("165", "StorageStatus", pv::Value(), writerOf("x", &calls)));
    EXPECT_EQ(calls, 0);
    // The refused calls above must not even create the folder.
    EXPECT_FALSE(fs::exists(fs::path(device.stateDir()) / "crashreporter"));
}

TEST_F(SimCrashReporter, StructuredRecordsReadBackWithTheirTypesKept) {
    platform::CrashReporter& service = platform::crashReporter();
    // Mixes negative numbers, a fraction, text and an array, under keys with a hyphen and
    // brackets, so the JSON has to carry each of them there and back.
    const pv::Value bus = pv::Dictionary({{"RD", pv::I32(-3)},
                                          {"Temperature", pv::I8(-10)},
                                          {"UserWamp", pv::F64(1.5)},
                                          {"chip-id", pv::String("S4E")},
                                          {"ValidityList[2]", pv::Array({pv::I32(4), pv::I32(5)})}});
    const pv::Value defects = pv::Dictionary({{"Factory Count", pv::I32(12)}});
    EXPECT_TRUE(service.writeStructuredData(176, bus));
    EXPECT_TRUE(service.writeStructuredData(176, defects));
    // A record must be a dictionary.
    EXPECT_FALSE(service.writeStructuredData(176, pv::String("not a record")));

    const std::vector<pv::Value> lines = structuredLines(device.stateDir());
    // Two lines for three calls: the refused string left no trace. The check is fatal because the
    // lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    // Each line wraps the record together with its type number, and records of the same type stay
    // separate, in the order written.
    EXPECT_EQ(lines[0], pv::Dictionary({{"type", pv::I64(176)}, {"record", bus}}));
    EXPECT_EQ(lines[1], pv::Dictionary({{"type", pv::I64(176)}, {"record", defects}}));
}

// Runs without the fixture, since each case needs a fresh state directory: the number stays at 1
// and exactly one file can be expected.
TEST(SimCrashReporterFiles, SubmissionFileNamesCannotChooseAPath) {
    struct Case {
        std::string_view logType, logName, fileStem;
    };
    // Names follow type_name_stamp_number.log. Slashes, spaces, line breaks and non-ASCII bytes
    // each become an underscore, while dots stay. In the last case the empty type leaves only its
    // separator, "x\ny" becomes "x_y", the two bytes of the accented letter add two underscores
    // and the next separator a third, giving "_x_y___".
    const Case cases[] = {
        {"165", "StorageStatus", "165_StorageStatus_20261220T120000Z_1.log"},
        {"../../escape", "a b/c", ".._.._escape_a_b_c_20261220T120000Z_1.log"},
        {"/abs", "..", "_abs_.._20261220T120000Z_1.log"},
        {"", "x\ny\xc3\xa9", "_x_y___20261220T120000Z_1.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.logType) + " / " + std::string(c.logName));
        // Declared before the device and so destroyed after it, which keeps the directory there
        // for as long as the device exists.
        sim::PrivateDirectory state = sim::PrivateDirectory::create("crash-reporter-test");
        sim::Device dev(sim::DeviceOptions{.stateDir = state.path()});
        dev.setNow(1797768000.0);
        dev.setMember("crashReporter", crashReporterMember());
        // Puts this device behind platform::crashReporter(). The checks that follow do not end the
        // test, so the reset at the end of the loop body is reached before the device is
        // destroyed.
        dev.install();
        EXPECT_TRUE(
            platform::crashReporter().writeLogForSubmission(c.logType, c.logName, pv::Value(), writerOf("report")));
        EXPECT_EQ(submissionFiles(state.path()), std::set<std::string>{std::string(c.fileStem)});
        // Nothing else appeared anywhere in the state directory.
        std::size_t files = 0;
        // Adds 1 for a regular file and 0 for a folder, so the folders leading to the log do not
        // count.
        for (const auto& entry : fs::recursive_directory_iterator(state.path())) files += entry.is_regular_file();
        EXPECT_EQ(files, 1u);
        platform::setCurrent(nullptr);
    }
}

TEST_F(SimCrashReporter, LogsOfTheSameNameAndSecondNeverReplaceEachOther) {
    platform::CrashReporter& service = platform::crashReporter();
    EXPECT_TRUE(service.writeLogForSubmission("165", "StorageStatus", pv::Value(), writerOf("first\n")));
    EXPECT_TRUE(service.writeLogForSubmission("165", "StorageStatus", pv::Value(), writerOf("second\n")));
    const fs::path folder = fs::path(device.stateDir()) / "crashreporter" / "submissions";
    EXPECT_EQ(submissionFiles(device.stateDir()), (std::set<std::string>{"165_StorageStatus_20261220T120000Z_1.log",
                                                                         "165_StorageStatus_20261220T120000Z_2.log"}));
    // Two names alone would not prove that the first log survived, so both texts are compared as
    // well.
    EXPECT_EQ(readFile(folder / "165_StorageStatus_20261220T120000Z_1.log"), "first\n");
    EXPECT_EQ(readFile(folder / "165_StorageStatus_20261220T120000Z_2.log"), "second\n");
}

TEST_F(SimCrashReporter, AFailedSubmissionNeverCallsTheWriterAndLeavesNoFile) {
    // Picks the failing call by its name, not by its position as failAt does. The fixture has set
    // the member, so the refusal comes from the fault and not from a missing service.
    device.faults().failing.insert("crashReporter.writeLogForSubmission");
    int calls = 0;
    EXPECT_FALSE(
        platform::crashReporter().writeLogForSubmission("165", "StorageStatus", pv::Value(), writerOf("x", &calls)));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(submissionFiles(device.stateDir()).empty());
}

// With no platform installed, platform::crashReporter() still returns a service that can be
// called; it refuses both kinds of record and has no incident identifiers to give.
TEST(StandInCrashReporter, KeepsNothingAndNeverCallsTheWriter) {
    platform::setCurrent(nullptr);
    int calls = 0;
    EXPECT_FALSE(platform::crashReporter().writeStructuredData(176, pv::Dictionary()));
    EXPECT_FALSE(
        platform::crashReporter().writeLogForSubmission("165", "StorageStatus", pv::Value(), writerOf("x", &calls)));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(platform::crashReporter().copyNewIncidentIdentifier().isNone());
}

}  // namespace
