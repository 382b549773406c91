// nandinfo dump-log: the default device's records and weekly text log, and
// the exit status of a dump that cannot start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::TempDir;
using tooltest::ToolRun;

// Fixes the output format to json for these tests. The arguments are passed on in the order given,
// so a test may place a global option such as --now in front of the subcommand.
ToolRun nandinfo(const TempDir& dir, std::vector<std::string> args) {
    return tooltest::runNandinfo(dir, "json", std::move(args));
}

// Adds one element per line of the record log, even for a line that fails to parse or has another
// type. The type check is an EXPECT, so the walk goes on after a bad line and the returned size
// stays equal to the line count, which the second run's check relies on.
std::vector<pv::Value> records(const TempDir& dir) {
    std::vector<pv::Value> out;
    for (const std::string& line : tooltest::lines(dir.read("state/crashreporter/structured.jsonl"))) {
        const pv::Value entry = pv::fromJson(line).valueOr(pv::Value());
        EXPECT_EQ(entry.get("type").asI64(), 176) << line;
        out.push_back(entry.get("record"));
    }
    return out;
}

std::vector<std::string> submissionNames(const TempDir& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, so the result is then simply empty.
    for (const auto& f : std::filesystem::directory_iterator(dir.file("state/crashreporter/submissions"), ec)) {
        out.push_back(f.path().filename().string());
    }
    return out;
}

TEST(DumpLogCommand, DefaultDeviceWritesBusAndDefectRecordsAndOneWeeklyReport) {
    const TempDir dir;
    const ToolRun run = nandinfo(dir, {"dump-log"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(resultOf(run), pv::Bool(true)) << run.out;

    const std::vector<pv::Value> first = records(dir);
    // Three telemetry lists of two buses, the defects summary, then its defects.
    ASSERT_GE(first.size(), 8u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(first[i].count(), 7u + 168u) << i;  // S4E buses
    EXPECT_TRUE(first[6].contains("Factory Count"));
    for (std::size_t i = 7; i < first.size(); ++i) EXPECT_TRUE(first[i].contains("Temperature")) << i;

    std::vector<std::string> names = submissionNames(dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("165_StorageStatus_")) << names[0];
    const std::string report = dir.read("state/crashreporter/submissions/" + names[0]);
    EXPECT_NE(report.find(";ValidityList[0]:"), std::string::npos) << report;

    // Later the same day: new records, no second report.
    const ToolRun again = nandinfo(dir, {"--now", "2026-12-20T18:00:00Z", "dump-log", "--flag"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Records are appended, so the file now holds those of both runs, while the count of weekly
    // reports stays at one.
    EXPECT_EQ(records(dir).size(), 2 * first.size());
    EXPECT_EQ(submissionNames(dir).size(), 1u);
}

TEST(DumpLogCommand, WithoutAControllerTheDumpFailsWithExitOne) {
    const TempDir dir;
    dir.write("bare.json", R"({"name": "no flash controller"})");
    const ToolRun run = nandinfo(dir, {"--device", dir.file("bare.json"), "dump-log"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(resultOf(run), pv::Bool(false)) << run.out;
    EXPECT_NE(run.err.find("Could not get matching Drevio service for exporting classes"), std::string::npos)
        << run.err;
}

}  // namespace
