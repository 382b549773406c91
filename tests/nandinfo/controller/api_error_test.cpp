// The first-error slot keeps the first message of the process, formatted and
// cut to the slot's size, even when several threads fail at once.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nandinfo/controller/api_error.hpp"

using nandinfo::GetAPIErrorMessage;
using nandinfo::SetAPIErrorMessage;

TEST(APIErrorMessage, IsNABeforeAnyFailure) { EXPECT_STREQ(GetAPIErrorMessage(), "NA"); }

TEST(APIErrorMessage, FirstFormattedMessageWins) {
    SetAPIErrorMessage("gatherASPFTLData: version(%d) %s", 7, "failed");
    SetAPIErrorMessage("executeTunnelCommand: Invalid connection");
    SetAPIErrorMessage("%s", "third");
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLData: version(7) failed");
}

TEST(APIErrorMessage, PrebuiltTextWithPercentIsStoredVerbatim) {
    const std::string name = "key %s %n 100%";
    SetAPIErrorMessage("%s", name.c_str());
    EXPECT_EQ(std::string(GetAPIErrorMessage()), name);
}

TEST(APIErrorMessage, LongMessageIsCutTo1023Characters) {
    std::string text(2000, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    SetAPIErrorMessage("%s", text.c_str());
    const std::string stored = GetAPIErrorMessage();
    EXPECT_EQ(stored.size(), 1023u);
    EXPECT_EQ(stored, text.substr(0, 1023));
}

TEST(APIErrorMessage, RacingThreadsLeaveExactlyOneWholeMessage) {
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<const char*> seen(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            SetAPIErrorMessage("thread %d failed with a message long enough to overlap %0200d", i, i);
            seen[i] = GetAPIErrorMessage();
        });
    }
    for (std::thread& t : threads) t.join();

    const std::string stored = GetAPIErrorMessage();
    bool matchesOne = false;
    for (int i = 0; i < kThreads; ++i) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "thread %d failed with a message long enough to overlap %0200d", i, i);
        matchesOne = matchesOne || stored == expected;
    }
    EXPECT_TRUE(matchesOne) << stored;
    // Every thread, once its own call returned, saw the one stored message.
    for (const char* s : seen) EXPECT_EQ(s, GetAPIErrorMessage());
}
