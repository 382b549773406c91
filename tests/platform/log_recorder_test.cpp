/*
 * Exercises the sim::LogRecorder that simulated devices write their output to: what a query
 * counts, what the sink callback sees, and what happens when that callback throws. The query test
 * asks its questions of a recorder filled by sample(), while the sink tests build their own, so no
 * state passes between tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sim/device.hpp"

namespace {

// Two lines share one text and channel and differ only in category, 6 and 2, so a query that
// ignores the category gives 2 where an exact one gives 1.
sim::LogRecorder sample() {
    sim::LogRecorder r;
    r.add({"diag", 6, "error", "No matching service found."});
    r.add({"diag", 6, "debug", "bluetooth found."});
    r.add({"diag", 2, "error", "No matching service found."});
    r.add({"syslog", -1, "notice", "NANDInfo: findNandExporter: Controller found: X\n"});
    r.add({"stdout", -1, "", "part one, "});
    r.add({"stdout", -1, "", "part two"});
    return r;
}

TEST(LogRecorder, CountMatchesChannelCategoryLevelAndWholeText) {
    const sim::LogRecorder r = sample();
    struct Case {
        const char* channel;
        int category;
        const char* level;
        const char* text;
        std::size_t expected;
    };
    // In a query, category -1 and an empty level match whatever was recorded.
    const Case cases[] = {
        {"diag", 6, "error", "No matching service found.", 1},
        {"diag", -1, "error", "No matching service found.", 2},
        {"diag", -1, "", "No matching service found.", 2},
        {"diag", 6, "debug", "No matching service found.", 0},
        {"diag", 3, "", "No matching service found.", 0},
        {"syslog", -1, "", "No matching service found.", 0},
        {"diag", 6, "error", "No matching service", 0},  // whole text only
        {"syslog", -1, "notice", "NANDInfo: findNandExporter: Controller found: X\n", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.count(c.channel, c.category, c.level, c.text), c.expected)
            << c.channel << "[" << c.category << "] " << c.level << ": " << c.text;
    }
    EXPECT_TRUE(r.contains("diag", 6, "debug", "bluetooth found."));
    EXPECT_FALSE(r.contains("diag", 6, "debug", "bluetooth"));
    EXPECT_TRUE(r.containsSubstring("diag", 6, "debug", "bluetooth"));
    EXPECT_EQ(r.countSubstring("diag", -1, "", "matching"), 2u);
    EXPECT_FALSE(r.containsSubstring("syslog", -1, "", "matching"));
    // The pieces are joined with nothing between them; the comma and blank belong to the first
    // piece.
    EXPECT_EQ(r.joined("stdout"), "part one, part two");
    EXPECT_EQ(r.joined("stderr"), "");
}

TEST(LogRecorder, SinkSeesEveryLineWhetherOrNotItIsRecorded) {
    sim::LogRecorder r;
    std::vector<std::string> seen;
    r.sink = [&](const sim::LogLine& line) { seen.push_back(line.channel + ":" + line.text); };
    r.add({"diag", 6, "error", "kept"});
    // Turning record off stops the storing only, so the sink still gets the next line.
    r.record = false;
    r.add({"stderr", -1, "", "not kept"});
    EXPECT_EQ(seen, (std::vector<std::string>{"diag:kept", "stderr:not kept"}));
    ASSERT_EQ(r.lines().size(), 1u);
    EXPECT_EQ(r.lines()[0].text, "kept");
}

TEST(LogRecorder, FailingSinkDoesNotFailTheWriter) {
    sim::LogRecorder r;
    r.sink = [](const sim::LogLine&) { throw std::runtime_error("disk full"); };
    EXPECT_NO_THROW(r.add({"diag", 6, "error", "line"}));
    // The line is kept although the sink threw while handling it.
    EXPECT_EQ(r.lines().size(), 1u);
}

}  // namespace
