// The simulated flash controller asked for a buffer it has not made yet from
// several threads at once.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "platform/wire.hpp"

namespace {

// Only the command and the flags matter here; the other fields of the request stay zero.
std::vector<std::uint8_t> tunnelRequest(std::uint32_t command, std::uint32_t flags) {
    const platform::wire::WireTunnelRequest wire = platform::wire::encodeTunnelRequest({command, flags, 0, 0, 0});
    return {wire.begin(), wire.end()};
}

TEST(NandControllerDriverThreads, ABufferAskedForByManyThreadsIsMadeOnceAndReadWholeByEach) {
    std::atomic<int> made{0};
    const std::string bytes(4096, 'x');
    sim::NandControllerConfig config;
    // The closure refers to made and bytes, so both are declared before the driver and outlive it.
    // The counter is atomic so that a second making on another thread would be counted correctly.
    config.tunnel[13].buffers.emplace_back(sim::BufferBytes([&] {
        ++made;
        return bytes;
    }));
    sim::NandControllerDriver driver(std::move(config));

    constexpr int kThreads = 8;
    // Each thread writes only its own element, so the vectors need no lock.
    std::vector<std::string> seen(kThreads);
    std::vector<std::uint32_t> sizes(kThreads);
    {
        // A jthread joins when destroyed, so the end of this block waits for all threads before
        // the results are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop goes on changing t.
            threads.emplace_back([&, t] {
                std::uint8_t word[4] = {};
                std::size_t size = sizeof word;
                // A failed call leaves the thread's slot at zero or empty, and the comparison
                // after the join reports it.
                if (driver.callStruct(8, tunnelRequest(13, 1), word, &size) == 0 && size == sizeof word) {
                    // Puts the word together from its lowest byte up; the top byte is widened
                    // first, as shifting it by 24 could overflow an int.
                    sizes[t] = word[0] | word[1] << 8 | word[2] << 16 | std::uint32_t{word[3]} << 24;
                }
                // Twice the buffer's length, so the returned size must shrink to 4096.
                std::string out(8192, '\0');
                size = out.size();
                if (driver.callStruct(9, tunnelRequest(13, 0), out.data(), &size) == 0) seen[t] = out.substr(0, size);
            });
        }
    }
    EXPECT_EQ(made, 1);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(sizes[t], bytes.size()) << "thread " << t;
        EXPECT_EQ(seen[t], bytes) << "thread " << t;
    }
}

}  // namespace
