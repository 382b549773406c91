// Generators registered and looked up from many threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sim/buffer_generators.hpp"
#include "pv/value.hpp"

namespace {

diag::Result<std::string> writeOld(const pv::Value&, const std::string&) { return std::string("old"); }

diag::Result<std::string> writeNew(const pv::Value&, const std::string&) { return std::string("new"); }

// Eight threads replace and look up the same name, so each lookup may meet a row that another
// thread has just registered.
TEST(BufferGenerators, RegisteringAndFindingFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // Adding t makes neighbouring threads start with different functions.
                sim::registerBufferGenerator({"shared", (i + t) % 2 == 0 ? writeOld : writeNew});
                const sim::BufferGenerator* found = sim::findBufferGenerator("shared");
                // The thread registered the name itself just before, so a null here would mean
                // that a replacement briefly removed it.
                ASSERT_NE(found, nullptr);
                // Either function is right, as another thread may have registered in between.
                EXPECT_TRUE(found->generate == writeOld || found->generate == writeNew);
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program, so each one is joined before
    // the vector goes.
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
