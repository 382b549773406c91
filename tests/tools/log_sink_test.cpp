#include "tools/common/log_sink.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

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

std::string written(const std::vector<sim::LogLine>& input, bool quiet) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    tools::LogSink sink(file.get(), quiet);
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
    EXPECT_EQ(written({{"stderr", -1, "", "IOConnectCall failed"}, {"diag", 6, "error", "next"}}, false),
              "IOConnectCall failed\ndiag[6] error: next\n");
    EXPECT_EQ(written({{"stdout", -1, "", "a"}, {"stdout", -1, "", "b\n"}}, false), "ab\n");
}

TEST(LogSink, QuietKeepsErrorsOnly) {
    const std::vector<sim::LogLine> input = {
        {"diag", 6, "default", "Running [ComponentBase]"},
        {"diag", 6, "error", "bad"},
        {"diag", 6, "debug", "detail"},
        {"syslog", -1, "notice", "n"},
        {"syslog", -1, "critical", "c"},
        {"syslog", -1, "error", "e"},
        {"stdout", -1, "", "out\n"},
        {"stderr", -1, "", "err\n"},
    };
    EXPECT_EQ(written(input, true), "diag[6] error: bad\nsyslog critical: c\nsyslog error: e\nerr\n");
    EXPECT_EQ(written(input, false),
              "diag[6] default: Running [ComponentBase]\ndiag[6] error: bad\ndiag[6] debug: detail\n"
              "syslog notice: n\nsyslog critical: c\nsyslog error: e\nout\nerr\n");
}

}  // namespace
