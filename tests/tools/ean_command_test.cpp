// nandinfo ean: the firmware image counters of the default device, of a
// device without the image service, and codes that are not four characters.
#include <gtest/gtest.h>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Takes the arguments by value, because the subcommand is inserted into them and the callers pass
// const lists. The typed format keeps the integer type in the output, and the results are compared
// with U64 values.
ToolRun ean(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "ean");
    return tooltest::runNandinfo(dir, "typed", std::move(args));
}

TEST(EanCommand, DefaultDeviceAnswersEveryImageTheLibraryReads) {
    const TempDir dir;
    // Each entry pairs the arguments after "ean" with the count the default device should answer.
    const std::pair<std::vector<std::string>, std::uint64_t> cases[] = {
        {{"image-size", "dBIC"}, 1048576}, {{"image-size", "dLTH"}, 262144}, {{"update-count", "ifw1"}, 14},
        {{"update-count", "dBIC"}, 3},     {{"update-count", "dLTH"}, 2},    {{"update-count", "dCfg"}, 5},
        {{"update-count", "fCfg"}, 5},     {{"update-count", "nefw"}, 14},   {{"update-count", "LPEM"}, 1},
    };
    for (const auto& [args, expected] : cases) {
        const ToolRun r = ean(dir, args);
        EXPECT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
        // A failed run usually shows up twice, in the exit status and here, so the label names
        // both the query and the image code.
        EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("result"), pv::U64(expected))
            << args[0] << " " << args[1];
    }
}

TEST(EanCommand, WithoutTheImageServiceTheAnswerIsZeroTheSystemLogSaysWhyAndTheReadFails) {
    const TempDir dir;
    dir.write("bare.json", R"({"name": "no image service"})");
    // Calls the tool directly instead of through ean(), so the state directory, the profile and
    // the format are all spelled out.
    const ToolRun r = runTool(DIAG_TOOL_NANDINFO, {"--state", dir.file("state"), "--device", dir.file("bare.json"),
                                                   "--format", "typed", "ean", "update-count", "LPEM"});
    // The 0 is kept, as the service answers, but it is no count: exit 1 and a warning.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("result"), pv::U64(0));
    // The number in the message is the code read as a big-endian 32-bit integer: L, P, E, M are
    // 0x4C, 0x50, 0x45, 0x4D, and 0x4C50454D is 1280329037.
    const std::string warning =
        "ean update-count LPEM: the read failed, so the 0 is no count (GetEANUpdateCount: Unable to get EAN Io "
        "service connection for key (1280329037): LPEM)";
    // The JSON carries the bare warning text. Standard error repeats the same text after the
    // "nandinfo: warning: " prefix, which is why one string serves both checks.
    EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("warnings"), pv::Array({pv::String(warning)}));
    const std::vector<std::string> lines = tooltest::lines(r.err);
    const std::vector<std::string> expected = {
        "syslog notice: getEANConnection: Couldn't find ZorvaNVMeEAN object",
        "syslog notice: GetEANUpdateCount: Unable to get EAN Io service connection for key (1280329037): LPEM",
        "nandinfo: warning: " + warning,
    };
    // Comparing whole lists fixes the order too: the two system log notices come first, then the
    // tool's warning, and no other line is allowed.
    EXPECT_EQ(lines, expected) << r.err;
}

TEST(EanCommand, ACodeThatIsNotFourCharactersIsBadUsage) {
    const TempDir dir;
    // One character short, one too many, none at all, and a code of the right length that holds a
    // tab, which gets the same message.
    for (const char* code : {"dBI", "dBICx", "", "d\tIC"}) {
        const ToolRun r = ean(dir, {"image-size", code});
        EXPECT_EQ(r.exitCode, 2) << '"' << code << '"';
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("CODE must be exactly four characters"), std::string::npos) << r.err;
    }
    // An unknown query name is bad usage as well, even with a valid code.
    EXPECT_EQ(ean(dir, {"image-sizes", "dBIC"}).exitCode, 2);
}

}  // namespace
