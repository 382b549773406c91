// Nearest-word suggestions for mistyped commands, choices and options.
#include "tools/common/suggestion.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// "lsit" becomes "list" by one swap of neighbours, which would cost two as plain replacements.
// "kitten" to "sitting" takes three edits: k to s, e to i, and a g added.
TEST(Suggestion, EditDistanceCountsSwapsAsOneAndIgnoresCase) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    for (const Case& c : std::vector<Case>{
             {"", "", 0},
             {"", "abc", 3},
             {"health", "health", 0},
             {"helth", "health", 1},
             {"lsit", "list", 1},
             {"HEALTH", "health", 0},
             {"kitten", "sitting", 3},
             {"ftx", "msp", 3},
         }) {
        // Each pair is measured in both directions, since the distance must not depend on which
        // word comes first.
        EXPECT_EQ(tools::editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(tools::editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

// "dump" is four edits from "dump-log" and is still accepted as its beginning, while "co" begins
// both "collect" and "content-deletion" and gets no answer. "HEALTH" gets a suggestion although
// its distance is 0, because only the exact spelling counts as right.
TEST(Suggestion, NearestIsCloseEnoughOrNothing) {
    const std::vector<std::string> commands = {"health", "info", "decode", "dump-log", "collect", "content-deletion"};
    struct Case {
        std::string word;
        std::optional<std::string> nearest;
    };
    for (const Case& c : std::vector<Case>{
             {"helth", "health"},
             {"HEALTH", "health"},
             {"inof", "info"},
             {"dump", "dump-log"},  // the one command it begins
             {"co", std::nullopt},  // begins two
             {"decod", "decode"},
             {"frobnicate", std::nullopt},
             {"xyz", std::nullopt},
             {"health", std::nullopt},  // already right
             {"", std::nullopt},
             {std::string(100000, 'h'), std::nullopt},  // no table that size
         }) {
        // The word is cut to 20 characters so that a failure of the 100000-character case stays
        // readable.
        EXPECT_EQ(tools::nearestWord(c.word, commands), c.nearest) << c.word.substr(0, 20);
    }
    const std::vector<std::string> kinds = {"ftl", "msp", "legacy"};
    // "ftx" is one edit from "ftl" and three from "msp". With no near word the result is empty, so
    // a caller can append it to a message without a check.
    EXPECT_EQ(tools::didYouMean("ftx", kinds), "; did you mean 'ftl'?");
    EXPECT_EQ(tools::didYouMean("lgacy", kinds), "; did you mean 'legacy'?");
    EXPECT_EQ(tools::didYouMean("raw", kinds), "");
}

}  // namespace
