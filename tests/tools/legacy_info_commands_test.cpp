// nandinfo info and nandinfo content-deletion: the default device's answers,
// and the exit status when the legacy statistics cannot be read.
#include <gtest/gtest.h>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::TempDir;
using tooltest::ToolRun;

// Every run in these tests asks for the "typed" format, which lets them check a number's type as
// well as its value.
ToolRun nandinfo(const TempDir& dir, std::vector<std::string> args) {
    return tooltest::runNandinfo(dir, "typed", std::move(args));
}

TEST(InfoCommand, DefaultDeviceAnswersWithTypedEntries) {
    const TempDir dir;
    const ToolRun run = nandinfo(dir, {"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const pv::Value result = resultOf(run);
    // The comparison covers the type too: the expected answer is -1 as a 32-bit integer.
    EXPECT_EQ(result.get("com.zorva.NANDInfo.DriverVersion"), pv::I32(-1)) << run.out;
    // Only the integer width is pinned here and on the next line, so the simulated figures may
    // change without breaking the test.
    EXPECT_EQ(result.get("com.zorva.NANDInfo.BytesPerPage").numberType(), pv::NumberType::i32) << run.out;
    EXPECT_EQ(result.get("com.zorva.NANDInfo.NumLogicalWrites").numberType(), pv::NumberType::i64) << run.out;
    EXPECT_TRUE(result.contains("com.zorva.NANDInfo.CacheDelete.TotalPurgeableBytes")) << run.out;
    EXPECT_FALSE(result.contains("com.zorva.NANDInfo.Error")) << run.out;
}

TEST(InfoCommand, WithoutAControllerTheErrorDictionaryExitsOne) {
    const TempDir dir;
    dir.write("bare.json", R"({"name": "no flash controller"})");
    const ToolRun run = nandinfo(dir, {"--device", dir.file("bare.json"), "info"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The whole dictionary is compared, so one further key beside the error code and message would
    // fail. The code is the string "1", not a number.
    EXPECT_EQ(resultOf(run),
              pv::Dictionary({{"com.zorva.NANDInfo.Error", pv::String("1")},
                              {"com.zorva.NANDInfo.ErrorMessage", pv::String("Unable to parse buffer")}}))
        << run.out;
    // The cause is looked for on stderr, while stdout still carries a result that parses.
    EXPECT_NE(run.err.find("Could not get matching Drevio service for exporting classes"), std::string::npos)
        << run.err;
}

TEST(ContentDeletionCommand, AnswersTrueOrFalseAndSucceedsEitherWay) {
    const TempDir dir;
    const ToolRun onDefault = nandinfo(dir, {"content-deletion"});
    // Status 0 goes with a false answer as well, so a script must read the result and not the exit
    // status.
    EXPECT_EQ(onDefault.exitCode, 0) << onDefault.err;
    EXPECT_EQ(resultOf(onDefault), pv::Bool(false)) << onDefault.out;  // its controller has no such query

    dir.write("rir.json", R"({"name": "older controller", "registry": [
        {"id": "nand", "class": "RIRArozida", "driver": {"kind": "nand-controller", "contentDeletion": 1}}]})");
    const ToolRun recommended = nandinfo(dir, {"--device", dir.file("rir.json"), "content-deletion"});
    EXPECT_EQ(recommended.exitCode, 0) << recommended.err;
    // The device description gives the number 1, and the command must answer with a boolean.
    EXPECT_EQ(resultOf(recommended), pv::Bool(true)) << recommended.out;
}

}  // namespace
