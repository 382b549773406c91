// nandinfo collect: what the periodic collection returns and sends on the
// default device, on each kind of day, and its usage errors.
#include <gtest/gtest.h>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::TempDir;
using tooltest::ToolRun;

// The default device's boot identifier begins with 7, so its analytics days
// are the odd day numbers: 2026-12-20 is day 20807.
constexpr const char* kAnalyticsDay = "2026-12-20T12:00:00Z";
// One day later is day 20808, an even number, so the same device is not on an analytics day.
constexpr const char* kAggregationDay = "2026-12-21T12:00:00Z";

// The flag is put in front of everything else, giving for example "-v --now TIME collect --options
// 1".
ToolRun nandinfo(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "-v");
    return tooltest::runNandinfo(dir, "typed", std::move(args));
}

// The event names of analytics/events.jsonl, in order.
std::vector<std::string> sentEvents(const TempDir& dir) {
    // The tool has exited by now, so the file alone is read, with no unwritten lines to add as
    // there are for a device living in the test process.
    std::vector<std::string> names;
    for (const std::string& line : tooltest::lines(dir.read("state/analytics/events.jsonl"))) {
        names.push_back(pv::fromJson(line).valueOr(pv::Value()).get("event").str());
    }
    return names;
}

TEST(CollectCommand, OptionOneOnAnAnalyticsDayReturnsThePayloadsAndSendsTheViews) {
    // Each test makes its own directory, so the event counts come from a single run and not from
    // events that earlier tests sent.
    const TempDir dir;
    const ToolRun run = nandinfo(dir, {"--now", kAnalyticsDay, "collect", "--options", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const pv::Value result = pv::fromJson(run.out).valueOr(pv::Value()).get("result");
    EXPECT_TRUE(result.contains("hostWrites")) << run.out;
    EXPECT_TRUE(result.get("msp_index").isDictionary()) << run.out;
    EXPECT_TRUE(result.contains("ESR_APIErrorMessage")) << run.out;

    const std::vector<std::string> events = sentEvents(dir);
    // The total is 42: indexes 0 to 5 are the first group, index 6 opens the second and 41 is the
    // last. This has to be an ASSERT, because the lines below index into the list. The names are
    // compared exactly, and the two groups differ in the case of "massStorage".
    ASSERT_EQ(events.size(), 6u + 36u);
    EXPECT_EQ(events[0], "com.zorva.massStorage.NANDInfo.FTLCounters_1");
    EXPECT_EQ(events[6], "com.zorva.massstorage.NANDInfo");
    EXPECT_EQ(events.back(), "com.zorva.massstorage.ASPMSPInfo_1");
    EXPECT_NE(run.err.find("syslog notice: NANDInfo: CopyNANDInfoWithOptions: returning KX dictionary"),
              std::string::npos)
        << run.err;
}

TEST(CollectCommand, WithoutOptionsAnAnalyticsDayHasNoResult) {
    const TempDir dir;
    const ToolRun run = nandinfo(dir, {"--now", kAnalyticsDay, "collect"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const pv::Value output = pv::fromJson(run.out).valueOr(pv::Value());
    // This check gives the next one its meaning: output that failed to parse would become a none
    // value, in which a missing result proves nothing.
    EXPECT_TRUE(output.isDictionary()) << run.out;
    EXPECT_FALSE(output.contains("result")) << run.out;
    EXPECT_EQ(sentEvents(dir).size(), 4u);  // three MSPs and the storage statistics
}

TEST(CollectCommand, AnAggregationDayReturnsTheLegacyDictionary) {
    const TempDir dir;
    const ToolRun run = nandinfo(dir, {"--now", kAggregationDay, "collect", "--options", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const pv::Value result = pv::fromJson(run.out).valueOr(pv::Value()).get("result");
    EXPECT_EQ(result.get("com.zorva.NANDInfo.NumLogicalWrites").numberType(), pv::NumberType::i64) << run.out;
    EXPECT_FALSE(result.contains("com.zorva.NANDInfo.Error")) << run.out;

    // The profile brings its own clock, so the run needs no --now. Its boot identifier also begins
    // with 7, which makes day 20808 an aggregation day here too; changing either value could
    // select the other kind of day.
    dir.write("bare.json", R"({"name": "no flash controller", "clock": {"now": "2026-12-21T12:00:00Z"},
        "kernel": {"kern.bootsessionuuid": "7F1C"}})");
    const ToolRun failed = nandinfo(dir, {"--device", dir.file("bare.json"), "collect"});
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    // A failed collection still returns a dictionary, with the error entry as the string "1"
    // rather than a number.
    EXPECT_EQ(pv::fromJson(failed.out).valueOr(pv::Value()).get("result").get("com.zorva.NANDInfo.Error"),
              pv::String("1"))
        << failed.out;
}

TEST(CollectCommand, OptionsMustBeA32BitInteger) {
    const TempDir dir;
    // One bad value is not a number at all. The others lie just outside 32 bits: 4294967296 is
    // 2^32, one more than the largest unsigned value, and -2147483649 is one less than the
    // smallest signed value. A usage error exits with 2, unlike the 1 of a failed collection.
    for (const char* bad : {"x", "4294967296", "-2147483649"}) {
        const ToolRun run = nandinfo(dir, {"collect", "--options", bad});
        EXPECT_EQ(run.exitCode, 2) << bad << ": " << run.err;
        EXPECT_NE(run.err.find("--options"), std::string::npos) << run.err;
    }
}

}  // namespace
