// The system identity reporter asked from several threads: its once-only
// values and the main-queue-only system version.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_system_base.hpp"
#include "support/sim_fixture.hpp"

namespace {

class SystemBaseReporter : public SimTest {
protected:
    diag::ComponentSystemBase reporter;
};

TEST_F(SystemBaseReporter, ConcurrentFirstCallsAgreeOnTheFlags) {
    device.setAnswer("ReleaseType", pv::String("Beta"));
    std::vector<std::thread> threads;
    std::vector<int> seen(8, -1);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = diag::ComponentSystemBase().isBetaBuild() ? 1 : 0; });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(seen, std::vector<int>(8, 1));
}

TEST_F(SystemBaseReporter, SystemVersionIsAskedOnTheMainQueueFromAnyThread) {
    device.setMember("deviceInfo", pv::Dictionary({{"systemVersion", pv::String("17.2")}}));
    // This test's own thread is the process's first, which is the main queue.
    EXPECT_EQ(reporter.systemVersion(), pv::String("17.2"));
    pv::Value fromWorker;
    std::thread worker([&] { fromWorker = reporter.systemVersion(); });
    worker.join();
    EXPECT_EQ(fromWorker, pv::String("17.2"));
}

}  // namespace
