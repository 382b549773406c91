// The nandinfo binary's frame: version, help and how it refuses bad usage.
#include <gtest/gtest.h>

#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

TEST(NandinfoTool, VersionAndHelp) {
    const TempDir state;
    const ToolRun version = runTool(DIAG_TOOL_NANDINFO, {"--version", "--state", state.path()});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("nandinfo ") + DIAG_VERSION + "\n");
    const ToolRun help = runTool(DIAG_TOOL_NANDINFO, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--format"), std::string::npos) << help.out;
}

TEST(NandinfoTool, MissingOrUnknownCommandNamesTheCommands) {
    const TempDir state;
    const std::vector<std::vector<std::string>> cases = {
        {"--state", state.path()},
        {"--state", state.path(), "frobnicate"},
        {"--format", "json", "--state", state.path(), "frobnicate", "--quiet"},
    };
    for (const auto& args : cases) {
        const ToolRun r = runTool(DIAG_TOOL_NANDINFO, args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_TRUE(r.out.empty()) << r.out;
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("nandinfo: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("available commands"), std::string::npos) << r.err;
    }
    const ToolRun unknown = runTool(DIAG_TOOL_NANDINFO, {"frobnicate", "--state", state.path()});
    EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos) << unknown.err;
}

}  // namespace
