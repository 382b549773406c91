// What a script sees of the flash health: the verdict word and the exit
// status of nandinfo health and report, judged from counters a profile sets,
// and the slips (a failed read, a missed MSP, no snapshot) named as warnings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Reads the profile from the source tree. If it cannot be opened the text is empty, and withTunnel
// then reports that its search string was not found.
std::string defaultProfile() {
    std::ifstream in(DIAG_SOURCE_DIR "/devices/default/profile.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default device with one tunnel answer replaced.
std::string withTunnel(const std::string& original, const std::string& replacement) {
    std::string profile = defaultProfile();
    const std::size_t at = profile.find(original);
    EXPECT_NE(at, std::string::npos) << original;
    // When the text is not found the failure is already recorded and the profile goes back
    // unchanged. Calling replace with npos would throw instead and hide the message that names the
    // text.
    if (at != std::string::npos) profile.replace(at, original.size(), replacement);
    return profile;
}

// This text and the one below are searched for in the default profile byte for byte, line breaks
// and indentation included. Reformatting those entries in profile.json makes withTunnel fail, so
// both places have to change together.
constexpr const char* kFTL = R"("13": {"generate": "ftl"})";
constexpr const char* kMSPs =
    R"("221": [{"generate": "msp", "msp": 0}, {"generate": "msp", "msp": 1},
                                   {"generate": "msp", "msp": 2}])";

// GoogleTest builds a new fixture for each test, so each test starts with its own empty directory.
// Within one test the runs share the state directory and the same device.json.
class HealthExit : public ::testing::Test {
protected:
    TempDir dir;

    ToolRun nandinfo(const std::string& profile, std::vector<std::string> args) {
        // Each call overwrites the profile of the call before, and the last one written stays on
        // disk for later commands of the same test.
        dir.write("device.json", profile);
        // The shared options go after the subcommand and its own arguments. With -j the answer on
        // standard output is JSON, which the tests parse.
        args.insert(args.end(), {"--device", dir.file("device.json"), "--state", dir.file("state"), "-j"});
        return runTool(DIAG_TOOL_NANDINFO, args);
    }
};

TEST_F(HealthExit, EachVerdictHasItsExitStatus) {
    // The field set is a JSON object of counters to override, and verdict is the word expected in
    // the output.
    struct Case {
        const char* set;
        const char* audience;
        const char* verdict;
        int exitCode;
    };
    // The cases sit on both sides of each limit: 79 and 80 percent used, 50 and 51 grown bad
    // blocks, 9 and 10 read errors, 9 and 10 percent spare. An empty object overrides nothing, so
    // the first case judges the default counters.
    const Case cases[] = {
        {"{}", "service", "good", 0},
        {R"({"percentUsed": 79, "numGrownBad": 50, "ueccReads": 9})", "service", "good", 0},
        {R"({"percentUsed": 80})", "service", "worn", 3},
        // Past its rated endurance, spare intact: worn, not failing.
        {R"({"percentUsed": 100, "spareAvailablePercent": 90})", "lab", "worn", 3},
        {R"({"numGrownBad": 51})", "ota", "worn", 3},
        {R"({"ueccReads": 10})", "service", "worn", 3},
        {R"({"E2EDPErrorCounters": 1})", "service", "failing", 4},
        {R"({"spareAvailablePercent": 9})", "lab", "failing", 4},
        {R"({"spareAvailablePercent": 10})", "lab", "good", 0},
        // Only the lab's summary reports the spare.
        {R"({"spareAvailablePercent": 9})", "service", "good", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.audience);
        // Splices the counters into the tunnel entry, for instance "13": {"generate": "ftl",
        // "set": {"percentUsed": 80}}, and puts that in place of the plain entry.
        const ToolRun r = nandinfo(withTunnel(kFTL, std::string(R"("13": {"generate": "ftl", "set": )") + c.set + "}"),
                                   {"health", "--audience", c.audience});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const pv::Value doc = pv::fromJson(r.out).valueOr(pv::Value());
        EXPECT_EQ(doc.get("verdict"), pv::String(c.verdict)) << r.out;
        EXPECT_TRUE(doc.get("health_figures").get("percent_used").isNumber()) << r.out;
        // The key has to be absent for the other audiences, not just ignored. That is why a spare
        // of 9 fails for the lab but leaves the service verdict good.
        EXPECT_EQ(doc.get("health_figures").contains("spare_available_percent"), std::string(c.audience) == "lab");
    }

    // The report says it the same way; diagreport carries the verdict but
    // keeps its own status.
    const std::string worn = withTunnel(kFTL, R"("13": {"generate": "ftl", "set": {"percentUsed": 85}})");
    // This call also stores the worn profile as device.json, which the diagreport run below reads
    // again. The two must stay in this order.
    const ToolRun report = nandinfo(worn, {"report", "--html", dir.file("page.html")});
    EXPECT_EQ(report.exitCode, 3) << report.err;
    EXPECT_EQ(pv::fromJson(report.out).valueOr(pv::Value()).get("verdict"), pv::String("worn"));
    const ToolRun storage = runTool(
        DIAG_TOOL_DIAGREPORT, {"Storage", "--device", dir.file("device.json"), "--state", dir.file("state"), "-j"});
    // Same profile and same verdict, but status 0 where nandinfo report gave 3, so a script has to
    // read the verdict from the document here.
    EXPECT_EQ(storage.exitCode, 0) << storage.err;
    const pv::Value doc = pv::fromJson(storage.out).valueOr(pv::Value());
    EXPECT_EQ(doc.get("verdict"), pv::String("worn"));
    EXPECT_EQ(doc.get("health_figures").get("percent_used"), pv::I64(85));
}

TEST_F(HealthExit, ProfileCountersAreCheckedByName) {
    struct Case {
        std::string tunnel;
        std::string says;
    };
    // The text in says only has to occur somewhere in the error. Most cases look for the path of
    // the offending member, and the first also for the suggested spelling.
    const Case cases[] = {
        {R"("13": {"generate": "ftl", "set": {"percntUsed": 85}})",
         R"(/set/percntUsed: unknown FTL counter "percntUsed"; did you mean "percentUsed"?)"},
        {R"("13": {"generate": "ftl", "set": {"bogusCounterName": 1}})", R"(unknown FTL counter "bogusCounterName")"},
        {R"("13": {"generate": "ftl", "set": {"percentUsed": -1}})", "/set/percentUsed"},
        {R"("13": {"generate": "ftl", "set": {"E2EDPErrorCounters": [1, 2]}})", "/set/E2EDPErrorCounters: expected 1"},
        {R"("13": {"generate": "ftl", "set": [1]})", "/set: expected an object"},
    };
    for (const Case& c : cases) {
        const ToolRun r = nandinfo(withTunnel(kFTL, c.tunnel), {"health"});
        EXPECT_EQ(r.exitCode, 2) << c.tunnel;
        EXPECT_EQ(r.out, "");
        // A bad profile ends the run with a single line on standard error and nothing on standard
        // output, so there is no partial answer to parse.
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // An MSP counter set by name reads back through the decoder.
    const ToolRun msp =
        nandinfo(withTunnel(kMSPs, R"("221": [{"generate": "msp", "msp": 0, "set": {"passWithTmodeHard": 4242}}])"),
                 {"whitelisted", "msp"});
    // Only the value is searched for, so this depends on 4242 not turning up in the output for
    // another reason.
    EXPECT_NE(msp.out.find("4242"), std::string::npos) << msp.out;
    const ToolRun badMsp =
        nandinfo(withTunnel(kMSPs, R"("221": [{"generate": "msp", "msp": 0, "set": {"passWithTmodeHardd": 1}}])"),
                 {"whitelisted", "msp"});
    // The name has one letter too many. It is refused with status 2 and the nearest known name is
    // offered, just as for the FTL counters.
    EXPECT_EQ(badMsp.exitCode, 2);
    EXPECT_NE(badMsp.err.find(R"(unknown MSP counter "passWithTmodeHardd"; did you mean "passWithTmodeHard"?)"),
              std::string::npos)
        << badMsp.err;
}

TEST_F(HealthExit, SlipsAreWarningsAndFailures) {
    struct Case {
        std::string profile;
        std::vector<std::string> args;
        int exitCode;
        std::string warning;  // the start of the one warning
    };
    // Each case lets a command run and then fall short: an unknown image code, a device without
    // the needed services, or one MSP buffer of a single byte between two generated ones. That
    // gives status 1, unlike a bad profile, which gives 2.
    const Case cases[] = {
        {defaultProfile(), {"ean", "image-size", "XXXX"}, 1, "ean image-size XXXX: the read failed"},
        {R"({"name": "bare"})", {"vm-freezer"}, 1, "vm-freezer: the device took no stack snapshot"},
        {withTunnel(kMSPs, R"("221": [{"generate": "msp", "msp": 0}, {"hex": "01"}, {"generate": "msp", "msp": 2}])"),
         {"whitelisted", "msp"},
         1,
         "whitelisted msp: MSP 1 could not be read"},
        {R"({"name": "bare"})", {"dump-log"}, 1, "dump-log: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ToolRun r = nandinfo(c.profile, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const pv::Value warnings = pv::fromJson(r.out).valueOr(pv::Value()).get("warnings");
        // ASSERT, because the lines below read the first warning.
        ASSERT_GE(warnings.count(), 1u) << r.out;
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the warning begins with the expected text.
        EXPECT_EQ(warnings.at(0).str().rfind(c.warning, 0), 0u) << warnings.at(0).str();
        // Each warning is one line on standard error too.
        EXPECT_NE(r.err.find("nandinfo: warning: " + warnings.at(0).str() + "\n"), std::string::npos) << r.err;
    }
    // The healthy default device slips nowhere.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"ean", "update-count", "ifw1"}, {"vm-freezer"}, {"whitelisted", "msp"}, {"dump-log"}}) {
        const ToolRun r = nandinfo(defaultProfile(), args);
        EXPECT_EQ(r.exitCode, 0) << args.front() << r.err;
        // The warnings key is there even when nothing went wrong, as an empty array, so a script
        // can read it without checking for it first.
        EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("warnings"), pv::Array()) << args.front() << r.out;
    }
}

}  // namespace
