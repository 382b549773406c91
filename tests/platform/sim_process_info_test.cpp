// The calling process as the simulated device and the stand-in report it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.hpp"
#include "platform/sim/device.hpp"

namespace {

TEST(SimProcessInfo, ReportsTheDeviceOptionsAndTheRealIdForZero) {
    {
        // The block ends this device's life before the one with default options is installed.
        sim::Device dev(sim::DeviceOptions{.processName = "storaged", .processId = 4242});
        dev.install();
        EXPECT_EQ(platform::processInfo().processName(), "storaged");
        EXPECT_EQ(platform::processInfo().processIdentifier(), 4242);
    }
    // With no options set, the name is the default and the process id is zero, which is reported
    // as the real id.
    sim::Device dev;
    dev.install();
    EXPECT_EQ(platform::processInfo().processName(), "diagreporter");
    EXPECT_EQ(platform::processInfo().processIdentifier(), static_cast<int>(::getpid()));
    platform::setCurrent(nullptr);
    EXPECT_EQ(platform::processInfo().processIdentifier(), static_cast<int>(::getpid()));
    // Without a platform the name is only required not to be empty.
    EXPECT_FALSE(platform::processInfo().processName().empty());
}

}  // namespace
