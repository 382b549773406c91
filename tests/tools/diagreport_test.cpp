// diagreport as a user runs it: the built binary, a fresh state directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pv/json.hpp"
#include "tool_process.hpp"
#include "tools/common/health_verdict.hpp"
#include "tools/common/json_output.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Runs the built diagreport binary and checks its behaviour as a command: which reports come out,
// in which formats, with which exit code, and where messages go. run() adds the fixture's state
// directory, so that nothing lands in the user's own; json() builds on it, requires success and
// returns the parsed document. Tests that expect a failure or another format call run() directly.
// The state directory also holds the profiles and log files that tests write, and the last test
// leaves run() aside to see which directory is chosen by default.
class Diagreport : public ::testing::Test {
protected:
    TempDir state;

    ToolRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--state", state.path()});
        return runTool(DIAG_TOOL_DIAGREPORT, args);
    }

    // Runs in JSON form and returns the parsed document (fails the test on
    // anything but a clean exit and one JSON object).
    pv::Value json(std::vector<std::string> args, ToolRun* keep = nullptr) {
        // These go behind the caller's arguments, which relies on options being accepted after the
        // component. The -v brings the running line to standard error; without it a normal run
        // prints nothing there.
        args.insert(args.end(), {"--format", "json", "-v"});
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const diag::Result<pv::Value> doc = pv::fromJson(r.out);
        EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
        if (keep != nullptr) *keep = r;
        return doc.valueOr(pv::Value());
    }
};

TEST_F(Diagreport, BaseIsChosenButNotPresent) {
    ToolRun r;
    const pv::Value doc = json({"Base"}, &r);
    EXPECT_EQ(doc.get("format_version"), pv::I64(1));
    EXPECT_EQ(doc.get("tool").get("name").str(), "diagreport");
    EXPECT_EQ(doc.get("tool").get("version").str(), DIAG_VERSION);
    ASSERT_EQ(doc.get("reports").count(), 1u);
    const pv::Value report = doc.get("reports").at(0);
    // The order of the keys is part of the output format, so it is compared as a list.
    EXPECT_EQ(report.keys(), (std::vector<std::string>{"type", "identifier", "reporter", "present", "attributes"}));
    EXPECT_EQ(report.get("type").str(), "Base");
    EXPECT_TRUE(report.get("identifier").isNull());
    EXPECT_EQ(report.get("reporter").str(), "ComponentBase");
    // Base has a reporter class but is not present. Choosing a reporter and finding the component
    // are separate results, and being absent does not change the exit code.
    EXPECT_EQ(report.get("present"), pv::Bool(false));
    EXPECT_TRUE(report.get("attributes").isDictionary());
    EXPECT_EQ(report.get("attributes").count(), 0u);
    EXPECT_EQ(lines(r.err), (std::vector<std::string>{"diag[6] default: Running [ComponentBase]"}));
}

TEST_F(Diagreport, UnknownComponentHasNoReporterAndNoRunningLine) {
    const ToolRun r = run({"Nothing:Here", "Nothing:", "--format", "json", "-v"});
    // Reported as the host would see it, but a slip: exit 1 and a warning each.
    EXPECT_EQ(r.exitCode, 1);
    const pv::Value doc = pv::fromJson(r.out).valueOr(pv::Value());
    EXPECT_EQ(doc.get("warnings"),
              pv::Array({pv::String("no reporter for 'Nothing:Here'"), pv::String("no reporter for 'Nothing:'")}));
    ASSERT_EQ(doc.get("reports").count(), 2u);
    const pv::Value named = doc.get("reports").at(0);
    EXPECT_EQ(named.get("type").str(), "Nothing");
    EXPECT_EQ(named.get("identifier").str(), "Here");
    // The reporter is null here, which sets an unknown name apart from a known component that is
    // not present.
    EXPECT_TRUE(named.get("reporter").isNull());
    EXPECT_EQ(named.get("present"), pv::Bool(false));
    EXPECT_EQ(named.get("attributes").count(), 0u);
    // "Type:" is an empty identifier, not a missing one.
    const pv::Value empty = doc.get("reports").at(1);
    EXPECT_TRUE(empty.get("identifier").isString());
    EXPECT_EQ(empty.get("identifier").str(), "");
    // The running line is tied to a reporter, so a name without one must not produce it even with
    // -v.
    EXPECT_EQ(r.err.find("Running"), std::string::npos) << r.err;
}

TEST_F(Diagreport, IdentifierSplitsAtTheFirstColon) {
    const ToolRun r = run({"System:Base:x", "--format", "json"});
    const pv::Value report = pv::fromJson(r.out).valueOr(pv::Value()).get("reports").at(0);
    EXPECT_EQ(report.get("type").str(), "System");
    // Only the first colon separates type from identifier: "System:Base:x" gives System and
    // "Base:x".
    EXPECT_EQ(report.get("identifier").str(), "Base:x");
}

TEST_F(Diagreport, AMistypedComponentNamesTheNearestOne) {
    struct Case {
        std::string typed;
        std::string warning;
    };
    // Toaster is near no known name, so its warning carries no suggestion. The others differ by a
    // few characters, such as the one letter missing from Storag.
    const Case cases[] = {
        {"Storag", "no reporter for 'Storag'; did you mean 'Storage'?"},
        {"sensor:temprature", "no reporter for 'sensor:temprature'; did you mean 'Sensor:Temperature'?"},
        {"System:Base:x", "no reporter for 'System:Base:x'; did you mean 'System:Base'?"},
        {"Toaster", "no reporter for 'Toaster'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run({c.typed, "--format", "json"});
        EXPECT_EQ(r.exitCode, 1) << c.typed;
        // The warning has to be the whole of standard error, and the same text has to appear in
        // the JSON, so scripts and people see the same thing.
        EXPECT_EQ(lines(r.err), (std::vector<std::string>{"diagreport: warning: " + c.warning})) << r.err;
        const pv::Value doc = pv::fromJson(r.out).valueOr(pv::Value());
        EXPECT_EQ(doc.get("warnings"), pv::Array({pv::String(c.warning)})) << r.out;
        // The report itself keeps its shape.
        EXPECT_TRUE(doc.get("reports").at(0).get("reporter").isNull());
        EXPECT_EQ(doc.get("reports").at(0).get("present"), pv::Bool(false));
    }
    // A known name among them still reports, and is no slip.
    const ToolRun mixed = run({"Fan", "Storag", "--format", "json"});
    // One unknown name is enough for exit 1, although the fan beside it is reported as usual.
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(pv::fromJson(mixed.out).valueOr(pv::Value()).get("reports").at(0).get("present"), pv::Bool(true));
    EXPECT_EQ(pv::fromJson(mixed.out).valueOr(pv::Value()).get("warnings").count(), 1u);
}

TEST_F(Diagreport, ListNamesTheReporterClasses) {
    // A listing has its result under "reporters", where a normal run uses "reports".
    const pv::Value names = json({"--list"}).get("reporters");
    ASSERT_TRUE(names.isArray());
    std::vector<std::string> list;
    for (const pv::Value& n : names.elements()) {
        EXPECT_EQ(n.keys(), (std::vector<std::string>{"component", "reporter"}));
        list.push_back(n.get("component").str() + " = " + n.get("reporter").str());
    }
    // The name a user types, beside the class that answers it.
    for (const char* row : {"Base = ComponentBase", "System = ComponentSystem", "System:Base = ComponentSystemBase",
                            "Sensor:Temperature = ComponentSensorTemperature", "Storage = ComponentStorage"}) {
        EXPECT_NE(std::find(list.begin(), list.end(), row), list.end()) << row;
    }
    // The list is longer than the nine reports of --all: it also names Base and System:Base, which
    // --all does not run.
    EXPECT_EQ(list.size(), 11u);
    // Every listed name is one that reports.
    for (const pv::Value& n : names.elements()) {
        // This starts the tool once per listed name, and json() requires each to succeed, so a
        // name listed without a working reporter fails here.
        const pv::Value report = json({n.get("component").str()}).get("reports").at(0);
        EXPECT_EQ(report.get("reporter"), n.get("reporter"));
    }

    const ToolRun text = run({"--list", "--format", "text"});
    EXPECT_EQ(text.exitCode, 0);
    const std::vector<std::string> rows = lines(text.out);
    ASSERT_EQ(rows.size(), list.size());
    // The first column is as wide as the longest name, Sensor:Temperature with 18 characters, plus
    // two spaces, so class names begin at column 20.
    EXPECT_EQ(rows[0], "Base                ComponentBase");
    EXPECT_EQ(rows[5], "Sensor:Temperature  ComponentSensorTemperature");
}

TEST_F(Diagreport, TypedOutputReadsBackToTheSameValues) {
    const ToolRun typed = run({"--all", "--format", "typed"});
    ASSERT_EQ(typed.exitCode, 0) << typed.err;
    const diag::Result<pv::Value> back = pv::fromJson(typed.out);
    ASSERT_TRUE(back.ok()) << back.status().message();
    // The envelope stays plain so scripts read it the same in both forms.
    EXPECT_EQ(back.value().get("format_version"), pv::I64(1));
    // Lossless: what was read back, written typed again, is the same text.
    tools::Outcome again;
    // An outcome is rebuilt by hand from what was read back and then written by the same renderer
    // the library offers.
    again.resultKey = "reports";
    again.result = back.value().get("reports");
    // The verdict is part of the compared text, so the health figures must be worked out again
    // from the report. Index 1 is Storage, the second component that --all runs; a change in that
    // order breaks this line.
    again.health = tools::healthFigures(again.result.at(1).get("attributes").get("nandInfo"));
    EXPECT_EQ(back.value().get("verdict"), pv::String("good"));
    // Comparing the full text catches a lost number type or a changed key order, which comparing
    // single values could miss.
    EXPECT_EQ(tools::renderJsonOutput({"diagreport", DIAG_VERSION}, again, pv::JsonForm::typed), typed.out);
    EXPECT_EQ(back.value().get("reports").count(), 9u);
}

TEST_F(Diagreport, AllRunsTheComponentsInOrder) {
    const pv::Value reports = json({"--all"}).get("reports");
    std::vector<std::string> seen;
    for (const pv::Value& r : reports.elements()) {
        // Rebuilds the name a user would type. A report without an identifier has null there and
        // shows just its type.
        seen.push_back(r.get("identifier").isString() ? r.get("type").str() + ":" + r.get("identifier").str()
                                                      : r.get("type").str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"System", "Storage", "Display", "Sensor:Temperature", "Fan", "WiFi",
                                              "Bluetooth", "MLB", "Audio"}));
}

TEST_F(Diagreport, OptionsMayFollowTheComponent) {
    const ToolRun before = runTool(DIAG_TOOL_DIAGREPORT, {"--format", "json", "--state", state.path(), "Base"});
    const ToolRun after = runTool(DIAG_TOOL_DIAGREPORT, {"Base", "--state", state.path(), "--format", "json"});
    EXPECT_EQ(before.exitCode, 0);
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_FALSE(before.out.empty());
    // Both runs share one state directory, so this also requires that the first leaves nothing
    // behind that alters the second's report.
    EXPECT_EQ(before.out, after.out);
}

TEST_F(Diagreport, TextOutputIsOneAlignedBlockPerReport) {
    // The unknown component makes the exit code 1, yet both blocks are still printed, with an
    // empty line between them.
    const ToolRun r = run({"Base", "Nothing:Here", "--format", "text"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Without -v the running line stays away, so the warning is the only text here.
    EXPECT_EQ(r.err, "diagreport: warning: no reporter for 'Nothing:Here'\n");
    EXPECT_EQ(r.out,
              "Base (ComponentBase, not present)\n"
              "  (no attributes)\n"
              "\n"
              "Nothing:Here (no reporter, not present)\n"
              "  (no attributes)\n");
}

TEST_F(Diagreport, VersionAndHelp) {
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    const std::vector<std::string> versionLines = lines(version.out);
    ASSERT_EQ(versionLines.size(), 3u) << version.out;
    EXPECT_EQ(versionLines[0], std::string("diagreport ") + DIAG_VERSION);
    // The commit the build was made from (this tree is a git checkout).
    EXPECT_EQ(versionLines[1].rfind("commit ", 0), 0u);
    // Seven characters for "commit " and at least seven for a shortened hash.
    EXPECT_GE(versionLines[1].size(), 7u + 7u) << versionLines[1];
    EXPECT_NE(versionLines[1], "commit unknown");
    EXPECT_TRUE(versionLines[2].rfind("compiler gcc ", 0) == 0 || versionLines[2].rfind("compiler clang ", 0) == 0)
        << versionLines[2];
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--all", "--list", "--device", "--state", "--now", "--format", "--log", "--quiet"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST_F(Diagreport, BadUsageExitsTwoWithOneLine) {
    // run() puts --state in front, so the empty case means that no component was named, not that
    // the command line was empty. --all excludes both a named component and --list.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--format", "xml", "Base"},
        {"--bogus", "Base"},
        {"--now", "yesterday", "Base"},
        {"--all", "Base"},
        {"--list", "--all"},
        {"--device"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << shown;
        // Usage problems must leave standard output empty, so a script reading it does not take a
        // message for a report.
        EXPECT_TRUE(r.out.empty()) << shown << r.out;
        ASSERT_EQ(lines(r.err).size(), 1u) << shown << r.err;
        EXPECT_EQ(r.err.rfind("diagreport: ", 0), 0u) << r.err;
    }
}

TEST_F(Diagreport, ProfileProblemsExitTwoNamingThem) {
    // The profile is valid JSON with one key that is not known. The error must give its place as a
    // path, /registry/0/colour, where 0 is the first registry entry.
    state.write("bad.json", R"({"name": "x", "registry": [{"id": "a", "class": "C", "colour": "red"}]})");
    const ToolRun bad = run({"--device", state.file("bad.json"), "Base"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.empty());
    ASSERT_EQ(lines(bad.err).size(), 1u) << bad.err;
    EXPECT_NE(bad.err.find("/registry/0/colour"), std::string::npos) << bad.err;

    // A profile that cannot be found ends the same way as a malformed one: exit 2, no output, one
    // line naming the file.
    const ToolRun missing = run({"--device", state.file("absent.json"), "Base"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.empty());
    ASSERT_EQ(lines(missing.err).size(), 1u) << missing.err;
    EXPECT_NE(missing.err.find("absent.json"), std::string::npos) << missing.err;
}

TEST_F(Diagreport, ProfileFromFileIsUsed) {
    // A profile with just a name is accepted, so the other sections may be left out.
    state.write("small.json", R"({"name": "Bare device"})");
    const ToolRun r = run({"--device", state.file("small.json"), "Base", "--format", "json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(pv::fromJson(r.out).ok());
}

TEST_F(Diagreport, QuietDropsLinesBelowError) {
    const ToolRun r = run({"Base", "--quiet", "--format", "json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // --quiet concerns messages; the report itself is still written to standard output.
    EXPECT_FALSE(r.out.empty());
}

TEST_F(Diagreport, LogFileReceivesTheLinesAppended) {
    const std::string log = state.file("run.log");
    // Two runs write to the same file, so a log that was truncated on opening would show one line
    // at the end instead of two.
    for (int i = 0; i < 2; ++i) {
        const ToolRun r = run({"Base", "--log", log, "--format", "json"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
    }
    // Every line, each behind its time, though standard error showed none.
    std::vector<std::string> logged;
    for (const std::string& line : lines(state.read("run.log"))) {
        // The prefix is 25 characters: 19 for date and time to the second, four more for the
        // fraction, then "Z" and a space. The length check comes first, since the cuts below
        // assume that much text.
        ASSERT_GT(line.size(), 25u) << line;
        EXPECT_EQ(line.substr(23, 2), "Z ") << line;
        EXPECT_TRUE(pv::fromJson("\"" + line.substr(0, 19) + "Z\"").ok());
        logged.push_back(line.substr(25));
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"diag[6] default: Running [ComponentBase]",
                                                "diag[6] default: Running [ComponentBase]"}));

    // The parent directories do not exist and are not created for the log, so the run stops with
    // exit 2 and one line.
    const ToolRun unwritable = run({"Base", "--log", state.file("no/such/dir/run.log")});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_EQ(lines(unwritable.err).size(), 1u);
}

TEST_F(Diagreport, StateDirectoryDefaultsToTheXdgStateHome) {
    const TempDir home;
    // run() is not used here, because its --state would hide the default. The third argument of
    // runTool sets environment variables for the tool.
    const ToolRun xdg = runTool(DIAG_TOOL_DIAGREPORT, {"Base"}, {"XDG_STATE_HOME=" + home.path()});
    EXPECT_EQ(xdg.exitCode, 0) << xdg.err;
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/diagreporter"));

    // The fourth argument removes XDG_STATE_HOME, which the user running the tests may have set
    // and which would otherwise win over HOME. Both runs share one directory but create different
    // paths in it.
    const ToolRun fallback = runTool(DIAG_TOOL_DIAGREPORT, {"Base"}, {"HOME=" + home.path()}, {"XDG_STATE_HOME"});
    EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/.local/state/diagreporter"));
}

}  // namespace
