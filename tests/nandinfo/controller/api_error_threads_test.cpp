// The first-error slot keeps one whole message when several threads fail at
// once.
#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "nandinfo/controller/api_error.hpp"

using nandinfo::GetAPIErrorMessage;
using nandinfo::SetAPIErrorMessage;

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
