// Kernel settings of the simulated device, read by name into a caller's buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/platform.hpp"
#include "support/sim_fixture.hpp"

namespace {

TEST_F(SimTest, KernelSettingsReadAsTheKernelCopiesThem) {
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7F1C"));
    device.setKernelSetting("kern.number", pv::U32(0x01020304));
    device.setKernelSetting("kern.bytes", pv::Data(std::vector<std::uint8_t>{9, 8, 7}));
    platform::KernelSettings& settings = platform::kernelSettings();

    std::array<std::uint8_t, 8> buffer{};
    // The length is purely an answer: it goes in as 0 and the read still succeeds, so the capacity
    // is taken from the buffer itself.
    std::size_t length = 0;
    ASSERT_TRUE(settings.readByName("kern.bootsessionuuid", buffer, length));
    EXPECT_EQ(length, 5u);  // with the terminating zero
    EXPECT_EQ(std::memcmp(buffer.data(), "7F1C\0", 5), 0);

    ASSERT_TRUE(settings.readByName("kern.number", buffer, length));
    EXPECT_EQ(length, 4u);
    std::uint32_t number = 0;
    // Copying the bytes back into an integer checks the value in the machine's own byte order and
    // needs no alignment of the buffer.
    std::memcpy(&number, buffer.data(), sizeof number);
    EXPECT_EQ(number, 0x01020304u);

    ASSERT_TRUE(settings.readByName("kern.bytes", buffer, length));
    // Raw bytes get no terminating zero, unlike the string above.
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(buffer[0], 9);
}

TEST_F(SimTest, KernelSettingsThatCannotBeReadLeaveTheBufferAlone) {
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7F1C2B9A"));  // 9 bytes with its zero
    device.setKernelSetting("kern.flag", pv::Bool(true));
    platform::KernelSettings& settings = platform::kernelSettings();

    std::array<std::uint8_t, 8> buffer{};
    // The fill and the length of 42 are marks. They are never reset between the calls below, so
    // one check at the end covers all the failed reads.
    buffer.fill(0xAA);
    std::size_t length = 42;
    EXPECT_FALSE(settings.readByName("kern.bootsessionuuid", buffer, length));  // does not fit
    EXPECT_FALSE(settings.readByName("kern.unknown", buffer, length));
    EXPECT_FALSE(settings.readByName("kern.flag", buffer, length));  // no setting holds a boolean
    device.faults().failing.insert("kernel.readByName");
    // This value would fit, needing 2 bytes of the 8, so the failure that follows comes from the
    // injector.
    device.setKernelSetting("kern.short", pv::String("1"));
    EXPECT_FALSE(settings.readByName("kern.short", buffer, length));
    EXPECT_EQ(length, 42u);
    for (std::uint8_t b : buffer) EXPECT_EQ(b, 0xAA);

    // A platform without the service knows no setting.
    platform::setCurrent(nullptr);
    EXPECT_FALSE(platform::kernelSettings().readByName("kern.short", buffer, length));
}

}  // namespace
