#include "tools/common/log_sink.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    return out;
}

std::string written(const std::vector<sim::LogLine>& input, tools::Verbosity verbosity) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    tools::LogSink sink(file.get(), verbosity);
    for (const sim::LogLine& line : input) sink.write(line);
    return contents(file.get());
}

TEST(LogSink, FormatsEachChannel) {
    struct Case {
        sim::LogLine line;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"diag", 6, "error", "No matching service found."}, "diag[6] error: No matching service found.\n"},
        {{"diag", 0, "debug", "archived\n"}, "diag[0] debug: archived\n"},
        // Only one line end is the message's own; a second is part of its text.
        {{"diag", 6, "default", "two\n\n"}, "diag[6] default: two\n\n"},
        {{"syslog", -1, "notice", "NANDInfo: ready"}, "syslog notice: NANDInfo: ready\n"},
        {{"stdout", -1, "", "found controller\n"}, "found controller\n"},
        {{"stderr", -1, "", "partial"}, "partial"},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::LogSink::formatLine(c.line), c.expected) << c.line.text;
}

TEST(LogSink, RawTextEndingMidLineDoesNotSwallowTheNextLine) {
    EXPECT_EQ(
        written({{"stderr", -1, "", "IOConnectCall failed"}, {"diag", 6, "error", "next"}}, tools::Verbosity::normal),
        "IOConnectCall failed\ndiag[6] error: next\n");
    EXPECT_EQ(written({{"stdout", -1, "", "a"}, {"stdout", -1, "", "b\n"}}, tools::Verbosity::verbose), "ab\n");
}

TEST(LogSink, EachVerbosityShowsItsLevelsAndTheLogFileGetsAll) {
    const std::vector<sim::LogLine> input = {
        {"diag", 6, "default", "Running [ComponentBase]"},
        {"diag", 6, "error", "bad"},
        {"diag", 6, "debug", "detail"},
        {"syslog", -1, "notice", "NANDInfo: findNandExporter: Controller found: X"},
        {"syslog", -1, "notice", "GetImageSize: IOConnectCallMethod failed (key (1): XXXX) kernResult:e00002f0",
         platform::LineKind::fault},
        {"syslog", -1, "warning", "w"},
        {"syslog", -1, "critical", "c"},
        {"syslog", -1, "error", "e"},
        {"syslog", -1, "debug", "sd"},
        {"stdout", -1, "", "out\n"},
        {"stderr", -1, "", "err\n"},
    };
    const std::string errors = "diag[6] error: bad\nsyslog critical: c\nsyslog error: e\nerr\n";
    const std::string warnings =
        "diag[6] error: bad\n"
        "syslog notice: GetImageSize: IOConnectCallMethod failed (key (1): XXXX) kernResult:e00002f0\n"
        "syslog warning: w\nsyslog critical: c\nsyslog error: e\nerr\n";
    const std::string info =
        "diag[6] default: Running [ComponentBase]\ndiag[6] error: bad\n"
        "syslog notice: NANDInfo: findNandExporter: Controller found: X\n"
        "syslog notice: GetImageSize: IOConnectCallMethod failed (key (1): XXXX) kernResult:e00002f0\n"
        "syslog warning: w\nsyslog critical: c\nsyslog error: e\nout\nerr\n";
    const std::string all =
        "diag[6] default: Running [ComponentBase]\ndiag[6] error: bad\ndiag[6] debug: detail\n"
        "syslog notice: NANDInfo: findNandExporter: Controller found: X\n"
        "syslog notice: GetImageSize: IOConnectCallMethod failed (key (1): XXXX) kernResult:e00002f0\n"
        "syslog warning: w\nsyslog critical: c\nsyslog error: e\nsyslog debug: sd\nout\nerr\n";
    EXPECT_EQ(written(input, tools::Verbosity::quiet), errors);
    EXPECT_EQ(written(input, tools::Verbosity::normal), warnings);
    EXPECT_EQ(written(input, tools::Verbosity::verbose), info);
    EXPECT_EQ(written(input, tools::Verbosity::debug), all);

    // The log file: every line, each behind its time, whatever the console shows.
    const std::unique_ptr<std::FILE, FileCloser> console(std::tmpfile());
    const std::unique_ptr<std::FILE, FileCloser> log(std::tmpfile());
    tools::LogSink sink(console.get(), tools::Verbosity::quiet, log.get());
    for (const sim::LogLine& line : input) sink.write(line);
    sink.writeToolLine("tool: warning: slipped", tools::LineRank::warning);
    EXPECT_EQ(contents(console.get()), errors);
    const std::string logged = contents(log.get());
    std::string stripped;
    std::size_t lineCount = 0;
    for (std::size_t at = 0; at < logged.size();) {
        const std::size_t end = logged.find('\n', at);
        const std::string line = logged.substr(at, end - at);
        // "2026-12-21T01:02:03.456Z "
        ASSERT_GT(line.size(), 25u) << line;
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[10], 'T');
        EXPECT_EQ(line.substr(23, 2), "Z ") << line;
        stripped += line.substr(25) + "\n";
        ++lineCount;
        at = end + 1;
    }
    EXPECT_EQ(stripped, all + "tool: warning: slipped\n");
    EXPECT_EQ(lineCount, input.size() + 1);
    // Lines of warning rank or worse count as faults, shown or not.
    EXPECT_EQ(sink.faults(), 6u);
    EXPECT_EQ(sink.lastFault(), "err");
}

// The host platform's line for a health log this user may not read explains
// the storage library's lines about the controller it then cannot open: at the
// default verbosity it is the one line, and no command repeats it as a fault.
TEST(LogSink, NoPermissionLineFoldsTheLibrarysOpenFailures) {
    const sim::LogLine explanation{"host", -1, "error",
                                   "/dev/nvme0: no permission to read the NVMe health log (Permission denied); run as "
                                   "root, or grant this user access to /dev/nvme0",
                                   platform::LineKind::controllerAccessDenied};
    constexpr platform::LineKind openFailed = platform::LineKind::controllerOpenFailed;
    const std::vector<sim::LogLine> library = {
        {"stderr", -1, "", "Could not get connection to service\n", openFailed},
        {"stderr", -1, "", "IOServiceOpen failed for class 'ZorvaEmbeddedNVMeController', result 0xe00002cd\n",
         openFailed},
        {"stderr", -1, "", "Can't get ASP Connection!\n", openFailed},
    };
    const std::string hostLine = tools::LogSink::formatLine(explanation);
    std::string libraryText;
    for (const sim::LogLine& line : library) libraryText += line.text;

    std::vector<sim::LogLine> input{explanation};
    input.insert(input.end(), library.begin(), library.end());
    EXPECT_EQ(written(input, tools::Verbosity::normal), hostLine);
    EXPECT_EQ(written(input, tools::Verbosity::quiet), hostLine);
    EXPECT_EQ(written(input, tools::Verbosity::verbose), hostLine + libraryText);

    const std::unique_ptr<std::FILE, FileCloser> console(std::tmpfile());
    const std::unique_ptr<std::FILE, FileCloser> logFile(std::tmpfile());
    tools::LogSink sink(console.get(), tools::Verbosity::normal, logFile.get());
    for (const sim::LogLine& line : input) sink.write(line);
    EXPECT_EQ(sink.faults(), 0u);
    const std::string logged = contents(logFile.get());
    EXPECT_NE(logged.find("no permission to read the NVMe health log"), std::string::npos);
    EXPECT_NE(logged.find("Could not get connection to service"), std::string::npos);

    // Without the explanation (the simulated device's controllers), the
    // library's lines are errors as ever, and other faults after it still count.
    EXPECT_EQ(written(library, tools::Verbosity::normal), libraryText);
    sink.write({"stderr", -1, "", "Could not retrieve data from driver for selector 2\n"});
    EXPECT_EQ(sink.faults(), 1u);
}

// The kind a line's writer gave decides, never its words: a plain notice that
// reads like a failure is progress, a fault notice that reads like progress is
// a warning, and text like the library's open failures folds nothing unless
// its writer said that is what it is.
TEST(LogSink, RanksAndFoldsByKindNotByText) {
    using platform::LineKind;
    struct Case {
        sim::LogLine line;
        tools::LineRank rank;
    };
    const Case cases[] = {
        {{"syslog", -1, "notice", "NANDInfo: error counters read, nothing failed"}, tools::LineRank::info},
        {{"syslog", -1, "notice", "NANDInfo: done", LineKind::fault}, tools::LineRank::warning},
        {{"syslog", -1, "notice", "Could not get connection to service", LineKind::controllerOpenFailed},
         tools::LineRank::warning},
        // A level that says it all is not changed by the kind.
        {{"syslog", -1, "error", "e"}, tools::LineRank::error},
        {{"syslog", -1, "debug", "d", LineKind::fault}, tools::LineRank::debug},
        {{"diag", 6, "default", "Unable to read", LineKind::plain}, tools::LineRank::info},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::LogSink::rank(c.line), c.rank) << c.line.text;

    const std::unique_ptr<std::FILE, FileCloser> console(std::tmpfile());
    tools::LogSink sink(console.get(), tools::Verbosity::normal);
    // Reads like the explanation, but is a plain host error: it explains nothing.
    sink.write({"host", -1, "error", "/dev/nvme0: no permission to read the NVMe health log (Permission denied)"});
    sink.write({"stderr", -1, "", "Could not get connection to service\n", LineKind::controllerOpenFailed});
    EXPECT_EQ(sink.faults(), 2u);
    // The explanation itself; after it, only lines of the open-failure kind fold.
    sink.write({"host", -1, "error", "access", LineKind::controllerAccessDenied});
    sink.write({"stderr", -1, "", "Could not get connection to service\n"});
    sink.write({"stderr", -1, "", "anything at all\n", LineKind::controllerOpenFailed});
    EXPECT_EQ(sink.faults(), 3u);
    EXPECT_EQ(sink.lastFault(), "Could not get connection to service");
}

}  // namespace
