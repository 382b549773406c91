// nandinfo report --html FILE as a user runs it: the page of the default
// device, of a hostile device without a controller, and files it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"
#include "tools/common/health_verdict.hpp"
#include "tools/common/histogram_runs.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

class ReportCommand : public ::testing::Test {
protected:
    TempDir state;
    TempDir out;

    ToolRun run(std::vector<std::string> args) {
        args.insert(args.end(), {"--state", state.path(), "--format", "json"});
        return runTool(DIAG_TOOL_NANDINFO, args);
    }
    pv::Value result(const ToolRun& r) {
        const diag::Result<pv::Value> doc = pv::fromJson(r.out);
        EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
        return doc.valueOr(pv::Value()).get("result");
    }
};

TEST_F(ReportCommand, DefaultDevicePage) {
    const std::string page = out.file("report.html");
    const ToolRun r = run({"report", "--html", page});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const pv::Value res = result(r);
    EXPECT_EQ(res.get("file"), pv::String(page));
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"report.html"});
    const std::string html = out.read("report.html");

    // The verdict is the one rule's, from the same figures the health command gives.
    const pv::Value health = result(run({"health", "--audience", "lab"}));
    const std::string verdict = tools::healthVerdictLine(health);
    EXPECT_EQ(res.get("verdict"), pv::String(verdict));
    EXPECT_NE(html.find("<p class=\"verdict " +
                        std::string(tools::verdictName(tools::judgeHealth(tools::healthFigures(health)))) + "\">" +
                        verdict + "</p>"),
              std::string::npos);

    // Identity from the device answers and the profile.
    for (const char* text :
         {"<td>MediaBox11,1</td>", "<td>17.2</td>", "<td>QX7K2M9LPT4V</td>", "<td>Living-room media device</td>"})
        EXPECT_NE(html.find(text), std::string::npos) << text;

    // One chart per histogram, among them every histogram of the whitelisted counters.
    EXPECT_EQ(res.get("histograms").asU64(), occurrences(html, "<svg "));
    const std::vector<tools::HistogramRun> runs = tools::findHistogramRuns(result(run({"whitelisted", "ftl"})));
    ASSERT_FALSE(runs.empty());
    for (const tools::HistogramRun& h : runs)
        EXPECT_NE(html.find("aria-label=\"" + h.name + " histogram\""), std::string::npos) << h.name;

    // One column per MSP; the raw dictionaries folded away.
    EXPECT_EQ(res.get("msps").asU64(), 3u);
    EXPECT_EQ(occurrences(html, "<th class=\"num\">MSP "), 3u);
    EXPECT_EQ(occurrences(html, "<details>"), 3u);
}

TEST_F(ReportCommand, HostileDeviceWithoutControllerStillGetsAPage) {
    out.write("device.json", R"({"name": "<b>den</b>",
        "answers": {"ProductType": "<script>alert(1)</script>", "SerialNumber": "\u0001\"x\""}})");
    const ToolRun r = run({"report", "--device", out.file("device.json"), "--html", out.file("report.html")});
    EXPECT_EQ(r.exitCode, 5) << r.err;  // no health figures: unknown
    EXPECT_EQ(result(r).get("histograms").asU64(), 0u);
    const std::string html = out.read("report.html");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    for (const char* text : {"<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>", "<td>\\x01&quot;x&quot;</td>",
                             "<td>&lt;b&gt;den&lt;/b&gt;</td>", "<td>unknown</td>",
                             "<p class=\"verdict\">Flash health: unknown (no health figures)</p>"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
}

TEST_F(ReportCommand, FilesItCannotWrite) {
    // An earlier page is replaced whole.
    out.write("report.html", std::string(1 << 20, 'x'));
    ASSERT_EQ(run({"report", "--html", out.file("report.html")}).exitCode, 0);
    EXPECT_EQ(out.read("report.html").find('x' + std::string(100, 'x')), std::string::npos);

    // A missing directory, or a directory in place of the file, is bad usage
    // naming the path, and leaves nothing behind.
    for (const std::string& path : {out.file("missing/report.html"), out.path()}) {
        SCOPED_TRACE(path);
        const ToolRun r = run({"report", "--html", path});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("nandinfo: report: " + path + ": cannot be written"), std::string::npos) << r.err;
    }
    // A directory that is not there is refused before the device is asked anything.
    EXPECT_EQ(run({"report", "--html", out.file("missing/report.html")}).err.find("NANDInfo"), std::string::npos);
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"report.html"});

    const ToolRun noFile = run({"report"});
    EXPECT_EQ(noFile.exitCode, 2);
    EXPECT_NE(noFile.err.find("--html"), std::string::npos) << noFile.err;
}

}  // namespace
