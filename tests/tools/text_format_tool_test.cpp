// What a person at a terminal reads from both tools with --format text.
#include <gtest/gtest.h>

#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

TEST(TextFormatTool, HealthOpensWithTheVerdictForEveryAudience) {
    const TempDir state;
    for (const char* audience : {"service", "lab", "ota"}) {
        SCOPED_TRACE(audience);
        const ToolRun r = runTool(DIAG_TOOL_NANDINFO,
                                  {"health", "--audience", audience, "--format", "text", "--state", state.path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> got = lines(r.out);
        ASSERT_GE(got.size(), 5u) << r.out;
        // The default device is a healthy one, and the figures below the verdict are the ones it names.
        // The lab's summary reports the spare blocks, which the verdict weighs too.
        EXPECT_EQ(got[0],
                  std::string("Flash health: good (percent used 4, grown bad blocks 0, end-to-end errors 0, host read "
                              "errors 1") +
                      (std::string_view(audience) == "lab" ? ", spare available percent 96)" : ")"));
        EXPECT_EQ(got[1].rfind("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed:", 0), 0u) << got[1];
    }
    // JSON stays what scripts know: no headline in it.
    const ToolRun json = runTool(DIAG_TOOL_NANDINFO, {"health", "--format", "json", "--state", state.path()});
    EXPECT_EQ(json.out.find("Flash health"), std::string::npos) << json.out;
}

TEST(TextFormatTool, HealthWithoutAControllerIsUnknown) {
    const TempDir state;
    state.write("bare.json", R"({"name": "no storage"})");
    const ToolRun r = runTool(DIAG_TOOL_NANDINFO, {"health", "--format", "text", "--state", state.path(), "--device",
                                                   state.file("bare.json")});
    ASSERT_FALSE(lines(r.out).empty()) << r.err;
    EXPECT_EQ(lines(r.out).front(), "Flash health: unknown (no health figures)");
    EXPECT_NE(r.out.find("\nerror: "), std::string::npos) << r.out;
}

TEST(TextFormatTool, ReportsAndCountersReadAsBlocksAndCharts) {
    const TempDir state;
    const ToolRun reports = runTool(DIAG_TOOL_DIAGREPORT, {"--all", "--format", "text", "--state", state.path()});
    EXPECT_EQ(reports.exitCode, 0) << reports.err;
    const std::vector<std::string> got = lines(reports.out);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "System (ComponentSystem, present)");
    EXPECT_NE(reports.out.find("\n\nStorage (ComponentStorage, present)\n  nandCapacity:"), std::string::npos)
        << reports.out;

    // The whitelisted FTL counters hold the boot-time logs and the read-count histogram.
    const ToolRun counters =
        runTool(DIAG_TOOL_NANDINFO, {"whitelisted", "ftl", "--format", "text", "--state", state.path()});
    EXPECT_EQ(counters.exitCode, 0) << counters.err;
    for (const char* title :
         {"\ngracefulBootTimeLogMs_0..7:\n", "\nungracefulBootTimeLogMs_0..7:\n", "\nreadCountHisto_0..4:\n"}) {
        EXPECT_NE(counters.out.find(title), std::string::npos) << title;
    }
    EXPECT_EQ(counters.out.find("\nreadCountHisto_0:"), std::string::npos);
    for (const std::string& line : lines(counters.out)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
