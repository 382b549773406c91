// The shared registry helper is one object, whichever thread asks first.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/da_component_util.hpp"

namespace {

using platform::DAComponentUtil;

TEST(DAComponentUtilSharedTest, SharedInstanceIsOneObjectAcrossThreads) {
    std::vector<const DAComponentUtil*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DAComponentUtil::sharedInstance(); });
    for (auto& t : threads) t.join();
    for (const auto* p : seen) EXPECT_EQ(p, &DAComponentUtil::sharedInstance());
}

}  // namespace
