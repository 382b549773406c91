// nandinfo vm-freezer: the swap-out thread's bytes written on the default
// device and on devices without a snapshot or without the thread.
#include <gtest/gtest.h>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

ToolRun vmFreezer(const TempDir& dir, const std::string& profile = {}) {
    std::vector<std::string> args{"--state", dir.file("state"), "--format", "typed"};
    if (!profile.empty()) {
        dir.write("device.json", profile);
        args.insert(args.end(), {"--device", dir.file("device.json")});
    }
    args.push_back("vm-freezer");
    return runTool(DIAG_TOOL_NANDINFO, args);
}

TEST(VMFreezerCommand, DefaultDeviceReportsTheSwapOutThread) {
    const TempDir dir;
    const ToolRun r = vmFreezer(dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const pv::Value result = pv::fromJson(r.out).valueOr(pv::Value()).get("result");
    EXPECT_EQ(result, pv::Dictionary({{"ESR_VMFreezer_bytesWritten", pv::U64(1073741824)},
                                      {"com.zorva.NANDInfo.VMFreezer.NumPhysicalWrites", pv::U64(1073741824)}}));
}

TEST(VMFreezerCommand, NoSnapshotOrNoThreadIsAnEmptyAnswer) {
    // Without a snapshot there was nothing to answer from: a warning and exit 1.
    for (const char* profile : {R"({"name": "no snapshots"})", R"({"stackSnapshot": {"status": "0xe00002bc"}})"}) {
        SCOPED_TRACE(profile);
        const TempDir dir;
        const ToolRun r = vmFreezer(dir, profile);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const pv::Value doc = pv::fromJson(r.out).valueOr(pv::Value());
        EXPECT_EQ(doc.get("result"), pv::Dictionary());
        EXPECT_EQ(doc.get("warnings").count(), 1u) << r.out;
    }
    // A snapshot without the swap-out thread is an answer: that thread wrote nothing.
    const TempDir dir;
    const ToolRun r = vmFreezer(dir, R"({"stackSnapshot": {"threads": [{"name": "io_flusher", "bytesWritten": 1}]}})");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("result"), pv::Dictionary());
    EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("warnings"), pv::Array());
}

}  // namespace
