// The nandinfo binary's frame: version, help and how it refuses bad usage.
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

TEST(NandinfoTool, VersionAndHelp) {
    const TempDir state;
    // A fresh directory is passed as the state, so the run does not depend on what earlier runs
    // left behind.
    const ToolRun version = runTool(DIAG_TOOL_NANDINFO, {"--version", "--state", state.path()});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(lines(version.out).at(0), std::string("nandinfo ") + DIAG_VERSION);
    EXPECT_EQ(lines(version.out).size(), 3u) << version.out;
    const ToolRun help = runTool(DIAG_TOOL_NANDINFO, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Every command and every option of each, on one line with its help.
    for (const char* row : {"--format FORMAT",
                            "typed (JSON",
                            "csv (one row",
                            "-v,--verbose",
                            "DIAGREPORTER_VERBOSE",
                            "health  ",
                            "--audience service|lab|ota",
                            "info  ",
                            "decode KIND FILE",
                            "KIND ftl|msp|legacy",
                            "snapshot FILE",
                            "--header",
                            "ean COUNTER CODE",
                            "COUNTER image-size|update-count",
                            "whitelisted KIND",
                            "KIND ftl|msp|stats",
                            "--round",
                            "content-deletion",
                            "vm-freezer",
                            "dump-log",
                            "--flag",
                            "collect",
                            "--options INTEGER"}) {
        const std::size_t at = help.out.find(row);
        ASSERT_NE(at, std::string::npos) << row << "\n" << help.out;
        // Cuts from the first place the row appears to the end of that line. The two spaces after
        // names such as "info" keep the search from stopping at the same word in running text.
        const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        // More than ten characters must follow the row's own text. For "info" with its two spaces,
        // six characters, the rest of the line from there must be at least 17 long.
        EXPECT_GT(line.size(), std::string_view(row).size() + 10) << "no help on the line: " << line;
    }
    // The trailing space requires the example to go on after the KIND word.
    EXPECT_NE(help.out.find("example: nandinfo decode ftl "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("example: nandinfo whitelisted "), std::string::npos) << help.out;
}

TEST(NandinfoTool, UnknownWordsSuggestTheNearest) {
    const TempDir state;
    struct Case {
        std::string program;
        std::vector<std::string> args;
        // Looked for anywhere in stderr, so a case may give the whole message or only the
        // suggestion.
        std::string line;
    };
    // The cases cover a misspelled command, a misspelled KIND value, and options before and after
    // the command, for both programs. "--al" is a plain prefix of "--all" and is still refused, so
    // options cannot be abbreviated.
    const std::vector<Case> cases = {
        {DIAG_TOOL_NANDINFO,
         {"helth"},
         "nandinfo: unknown command 'helth'; did you mean 'health'? available commands: "},
        {DIAG_TOOL_NANDINFO, {"decode", "lgacy", "x.bin"}, "did you mean 'legacy'?"},
        {DIAG_TOOL_NANDINFO, {"whitelisted", "stat"}, "did you mean 'stats'?"},
        {DIAG_TOOL_NANDINFO,
         {"health", "--audiance", "lab"},
         "nandinfo: unknown option --audiance; did you mean '--audience'?"},
        {DIAG_TOOL_NANDINFO, {"--qiuet", "info"}, "nandinfo: unknown option --qiuet; did you mean '--quiet'?"},
        {DIAG_TOOL_DIAGREPORT, {"--al"}, "diagreport: unknown option --al; did you mean '--all'?"},
        {DIAG_TOOL_DIAGREPORT,
         {"Storage", "--fromat", "json"},
         "diagreport: unknown option --fromat; did you mean '--format'?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The state option goes last, behind the misspelled word, so the tool has to report the
        // first mistake even though valid arguments follow it.
        args.insert(args.end(), {"--state", state.path()});
        const ToolRun r = runTool(c.program, args);
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // One line is the whole complaint: no usage text follows it, and the check above wants
        // stdout empty, so a pipe reading results gets nothing.
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
}

TEST(NandinfoTool, MissingOrUnknownCommandNamesTheCommands) {
    const TempDir state;
    // No command at all, an unknown one after the options, and one with options on both sides. The
    // last also shows that --quiet does not silence a usage error.
    const std::vector<std::vector<std::string>> cases = {
        {"--state", state.path()},
        {"--state", state.path(), "frobnicate"},
        {"--format", "json", "--state", state.path(), "frobnicate", "--quiet"},
    };
    for (const auto& args : cases) {
        const ToolRun r = runTool(DIAG_TOOL_NANDINFO, args);
        // The argument counts 2, 3 and 6 differ, so the number printed on failure tells which case
        // it was.
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_TRUE(r.out.empty()) << r.out;
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("nandinfo: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("available commands"), std::string::npos) << r.err;
    }
    // Run apart from the loop, since its first case has no word that the message could repeat.
    const ToolRun unknown = runTool(DIAG_TOOL_NANDINFO, {"frobnicate", "--state", state.path()});
    EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos) << unknown.err;
}

// The tools end without running the destructors of what they still hold; the
// output must still be there whole, buffered streams and all, with the run's
// exit status, and so must the log file.
TEST(NandinfoTool, TheProcessEndsWithItsOutputWholeAndItsStatus) {
    const TempDir state;
    const std::string log = state.path() + "/run.log";
    const ToolRun info =
        runTool(DIAG_TOOL_NANDINFO, {"info", "--format", "json", "-v", "--log", log, "--state", state.path()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // Far past the C library's buffer for a pipe.
    EXPECT_GT(info.out.size(), 16384u);
    // Output cut off at the end would not parse, so parsing the document checks that it arrived
    // whole.
    const diag::Result<pv::Value> doc = pv::fromJson(info.out);
    ASSERT_TRUE(doc.ok()) << doc.status().message();
    EXPECT_TRUE(doc->get("result").isDictionary());
    // The tool has ended by now, so the file holds all it will get; the final newline checked
    // below shows that the last line was not cut short.
    std::ifstream logFile(log);
    std::stringstream logged;
    logged << logFile.rdbuf();
    EXPECT_FALSE(logged.str().empty());
    EXPECT_EQ(logged.str().back(), '\n');

    const ToolRun failed =
        runTool(DIAG_TOOL_NANDINFO, {"decode", "ftl", state.path() + "/missing", "--state", state.path()});
    // The exact code is left open: any failure status will do except -1.
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_NE(failed.exitCode, -1);
    // The message must name the file that could not be read, whose name is "missing".
    EXPECT_NE(failed.err.find("missing"), std::string::npos) << failed.err;
}

}  // namespace
