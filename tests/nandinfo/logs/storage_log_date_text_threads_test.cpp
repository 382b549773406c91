// The storage log's date text asked from several threads in several zones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nandinfo/logs/log_date_text.hpp"

namespace {

constexpr double kNow = 1797768000.0;  // 2026-12-20T12:00:00Z

TEST(StorageLogDateText, ThreadsInDifferentZonesDoNotDisturbEachOther) {
    // Nothing process-wide is switched for a conversion, so threads that ask
    // at the same time each get their own zone's text, and the process's own
    // zone setting is never touched.
    const char* const before = std::getenv("TZ");
    const std::string tzBefore = before == nullptr ? "(unset)" : before;
    struct Ask {
        std::string_view zone, text;
    };
    const Ask asks[] = {{"Europe/Berlin", "2026-12-20 13:00:00 +0100"},
                        {"America/St_Johns", "2026-12-20 08:30:00 -0330"},
                        {"Asia/Kolkata", "2026-12-20 17:30:00 +0530"},
                        {"UTC", "2026-12-20 12:00:00 +0000"}};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (const Ask& a : asks) {
        threads.emplace_back([&wrong, a] {
            for (int i = 0; i < 2000; ++i) {
                if (nandinfo::NLWDateText(kNow, a.zone) != a.text) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    const char* const after = std::getenv("TZ");
    EXPECT_EQ(after == nullptr ? "(unset)" : std::string(after), tzBefore);
}

}  // namespace
