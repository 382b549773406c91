// nandinfo whitelisted: the three queries against the default device, with and
// without rounding, and the exit status of a device with no flash controller.
#include <gtest/gtest.h>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Puts the command's name ahead of the words given, so each call lists just the query and its
// options. The typed format keeps every number's type, which the pv::U64 comparisons below depend
// on.
ToolRun whitelisted(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "whitelisted");
    return tooltest::runNandinfo(dir, "typed", std::move(args));
}

TEST(WhitelistedCommand, DefaultDeviceAnswersEveryQuery) {
    const TempDir dir;
    const ToolRun ftl = whitelisted(dir, {"ftl"});
    EXPECT_EQ(ftl.exitCode, 0) << ftl.err;
    EXPECT_TRUE(resultOf(ftl).get("hostWrites").isNumber()) << ftl.out;
    EXPECT_FALSE(resultOf(ftl).contains("version"));  // decoded, but not whitelisted

    const ToolRun msp = whitelisted(dir, {"msp"});
    EXPECT_EQ(msp.exitCode, 0) << msp.err;
    // The vectors are compared whole, so the order of the keys counts too. The error message is
    // expected here even though the exit status is 0.
    const std::vector<std::string> mspKeys = {"0", "1", "2", "ESR_APIErrorMessage"};
    EXPECT_EQ(resultOf(msp).keys(), mspKeys) << msp.out;

    const ToolRun stats = whitelisted(dir, {"stats"});
    // The same query runs twice on one device, so the two values differ by the rounding alone:
    // 262144 has six digits, and keeping five turns the last into 0, giving 262140.
    const ToolRun rounded = whitelisted(dir, {"stats", "--round"});
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_EQ(resultOf(stats).get("EAN_imageSize_LTH"), pv::U64(262144));
    EXPECT_EQ(resultOf(rounded).get("EAN_imageSize_LTH"), pv::U64(262140));  // 5 digits
}

TEST(WhitelistedCommand, WithoutAControllerTheQueriesFail) {
    const TempDir dir;
    dir.write("bare.json", R"({"name": "no flash controller"})");
    for (const char* kind : {"ftl", "msp"}) {
        const ToolRun r = runTool(DIAG_TOOL_NANDINFO, {"--state", dir.file("state"), "--device", dir.file("bare.json"),
                                                       "--format", "json", "whitelisted", kind});
        EXPECT_EQ(r.exitCode, 1) << kind << ": " << r.err;
        const pv::Value out = pv::fromJson(r.out).valueOr(pv::Value());
        EXPECT_EQ(out.get("result").keys(), std::vector<std::string>{"ESR_APIErrorMessage"}) << r.out;
        // The message stands twice in the output, at the top level and inside the result, and both
        // must agree.
        EXPECT_EQ(out.get("error"), out.get("result").get("ESR_APIErrorMessage")) << r.out;
    }
}

}  // namespace
