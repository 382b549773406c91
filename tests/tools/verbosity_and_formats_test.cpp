// The conventions both tools share: what standard error shows at each
// verbosity, -j, text by default, CSV rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Counts the lines that begin with the prefix: rfind with position 0 can match only at the start,
// so the same words further along a line do not count.
std::size_t count(const std::vector<std::string>& all, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(Verbosity, QuietByDefaultMoreOnRequest) {
    const TempDir state;
    // Runs the full report with the extra options placed after the fixed ones and returns only the
    // lines of stderr. The runs share one state directory, and later checks compare whole lists,
    // so a repeated run has to log the same lines in the same order.
    const auto all = [&](std::vector<std::string> more, std::vector<std::string> env = {}) {
        more.insert(more.begin(), {"--all", "-j", "--state", state.path()});
        const ToolRun r = runTool(DIAG_TOOL_DIAGREPORT, more, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return lines(r.err);
    };
    // A healthy device: not a line.
    const std::vector<std::string> errors;
    EXPECT_EQ(all({}), errors);
    EXPECT_EQ(all({}, {"DIAGREPORTER_VERBOSE=0"}), errors);
    EXPECT_EQ(all({"--quiet"}), errors);

    const std::vector<std::string> verbose = all({"-v"});
    EXPECT_EQ(count(verbose, "diag[6] default: Running ["), 9u);
    EXPECT_EQ(count(verbose, "diag[6] debug: "), 0u);
    EXPECT_EQ(count(verbose, "NANDInfo_ixr: findNandExporterNew: Controller found"), 1u);  // the library's stdout
    const std::vector<std::string> debug = all({"-vv"});
    EXPECT_EQ(count(debug, "diag[6] debug: bluetooth found."), 1u);
    // The second level adds debug lines and nothing else: the size of its log is that of the first
    // level plus the number of debug lines.
    EXPECT_EQ(debug.size(), verbose.size() + count(debug, "diag[6] debug: "));
    EXPECT_EQ(all({"--verbose", "--verbose"}), debug);

    // The variable sets the same levels; the command line wins over it.
    EXPECT_EQ(all({}, {"DIAGREPORTER_VERBOSE=1"}), verbose);
    EXPECT_EQ(all({}, {"DIAGREPORTER_VERBOSE=2"}), debug);
    // The command line wins in both directions: --quiet silences a variable set to 2, and in the
    // next check -vv raises a variable set to 1.
    EXPECT_EQ(all({"--quiet"}, {"DIAGREPORTER_VERBOSE=2"}), errors);
    EXPECT_EQ(all({"-vv"}, {"DIAGREPORTER_VERBOSE=1"}), debug);
}

TEST(Verbosity, SystemLogFaultsShowByDefaultProgressDoesNot) {
    const TempDir state;
    // A code the image service does not know: the library's notice reports the fault.
    const ToolRun failed = runTool(DIAG_TOOL_NANDINFO, {"ean", "image-size", "XXXX", "-j", "--state", state.path()});
    EXPECT_EQ(count(lines(failed.err), "syslog notice: GetImageSize: IOConnectCallMethod failed"), 1u) << failed.err;
    // The same failing command again: --quiet also hides the notice that the default level shows.
    const ToolRun quiet =
        runTool(DIAG_TOOL_NANDINFO, {"ean", "image-size", "XXXX", "-j", "--quiet", "--state", state.path()});
    EXPECT_EQ(count(lines(quiet.err), "syslog notice: "), 0u) << quiet.err;
    // Finding the controller is progress, shown with -v only.
    const ToolRun normal = runTool(DIAG_TOOL_NANDINFO, {"info", "-j", "--state", state.path()});
    EXPECT_EQ(normal.exitCode, 0);
    // Success must leave stderr completely empty at the default level, not merely free of the
    // controller notice.
    EXPECT_EQ(normal.err, "");
    const ToolRun verbose = runTool(DIAG_TOOL_NANDINFO, {"info", "-j", "-v", "--state", state.path()});
    EXPECT_EQ(count(lines(verbose.err), "syslog notice: NANDInfo: findNandExporter: Controller found"), 1u)
        << verbose.err;
}

// Each case must be refused with code 2, nothing on stdout and exactly one line on stderr that
// contains the text in `says`. The conflict may lie in the options alone or come from a bad value
// in the environment.
TEST(Verbosity, ConflictsAndBadValuesAreUsageErrors) {
    const TempDir state;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string says;
    } cases[] = {
        {{"--quiet", "-v"}, {}, "--quiet and --verbose"},
        {{}, {"DIAGREPORTER_VERBOSE=3"}, "DIAGREPORTER_VERBOSE: must be 0, 1 or 2"},
        {{}, {"DIAGREPORTER_VERBOSE=loud"}, "DIAGREPORTER_VERBOSE: must be 0, 1 or 2"},
        {{"-j", "--format", "text"}, {}, "-j and --format text"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The case's own options come first; the rest of the command line is the same for each
        // case.
        args.insert(args.end(), {"Fan", "--state", state.path()});
        const ToolRun r = runTool(DIAG_TOOL_DIAGREPORT, args, c.env);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_EQ(r.out, "");
        // An ASSERT leaves the whole test, so a failure here also skips the cases that follow.
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(OutputFormats, TextByDefaultJsonWithJ) {
    const TempDir state;
    // Standard output is a pipe here, and still gets text.
    const ToolRun text = runTool(DIAG_TOOL_NANDINFO, {"health", "--state", state.path()});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.rfind("Flash health: good", 0), 0u) << text.out;
    const ToolRun j = runTool(DIAG_TOOL_NANDINFO, {"health", "-j", "--state", state.path()});
    const ToolRun json = runTool(DIAG_TOOL_NANDINFO, {"health", "--format", "json", "--state", state.path()});
    // The two spellings must match byte for byte, which also requires that repeated health runs on
    // one state directory give the same output.
    EXPECT_EQ(j.out, json.out);
    EXPECT_EQ(pv::fromJson(j.out).valueOr(pv::Value()).get("verdict"), pv::String("good"));
    // Giving both is accepted because they agree; -j together with --format text is the usage
    // error tested above.
    EXPECT_EQ(runTool(DIAG_TOOL_NANDINFO, {"health", "-j", "--format", "json", "--state", state.path()}).out, j.out);
}

// Three shapes of result: a flat dictionary, where the key is the first column; nested reports,
// where the path starts with the array index, as in 0/attributes/chipID; and a single value, which
// gets the key "result".
TEST(OutputFormats, CsvIsOneRowPerValue) {
    const TempDir state;
    const ToolRun health = runTool(DIAG_TOOL_NANDINFO, {"health", "--format", "csv", "--state", state.path()});
    EXPECT_EQ(health.exitCode, 0);
    // The whole list is compared, so the header, the order of the rows and the type names are all
    // fixed here.
    EXPECT_EQ(lines(health.out),
              (std::vector<std::string>{
                  "key,type,value", "com.zorva.NANDInfo.Health.MaxPercentageNANDUsed,i64,4",
                  "com.zorva.NANDInfo.Health.MaxE2EErrors,i64,0", "com.zorva.NANDInfo.Health.HostReadErrors,i64,1",
                  "com.zorva.NANDInfo.Health.NumGrownBadBlocks,u64,0",
                  "com.zorva.NANDInfo.Health.IsNANDRefurbishable,i32,1", "ESR_APIErrorMessage,string,NA"}));

    // Nested values get their path; a value with a comma or quote is quoted.
    const ToolRun reports = runTool(DIAG_TOOL_DIAGREPORT, {"System", "--format", "csv", "--state", state.path()});
    const std::vector<std::string> rows = lines(reports.out);
    // Only chosen rows are looked up, wherever they stand, so other attributes can be added to the
    // report without breaking this check. The device type is quoted because its value contains a
    // comma.
    for (const char* row : {"0/type,string,System", "0/identifier,null,null", "0/present,bool,true",
                            "0/attributes/chipID,i32,33040", "0/attributes/deviceType,string,\"MediaBox11,1\""}) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row << "\n" << reports.out;
    }
    const ToolRun scalar =
        runTool(DIAG_TOOL_NANDINFO, {"ean", "update-count", "ifw1", "--format", "csv", "--state", state.path()});
    // Row 0 is the header, so the value is in row 1. Only its key and type are checked, not the
    // count itself; at() throws, and so fails the test, if the row is absent.
    EXPECT_EQ(lines(scalar.out).at(1).rfind("result,u64,", 0), 0u) << scalar.out;
}

}  // namespace
