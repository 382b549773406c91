// The simulated stack-snapshot service: what a capture yields from the
// profile's threads, in which byte layout, and how it fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/stack_snapshot_encoder.hpp"
#include "platform/wire.hpp"
#include "support/sim_fixture.hpp"

namespace {

using platform::wire::loadLE32;
using platform::wire::loadLE64;

// The flag a configuration needs before it captures: without it the capture test below gets
// kErrorUnsupported.
constexpr std::uint64_t kKCDataFlag = 0x10000;

// One decoded item: a 16-byte header of type, size and flags, then the payload. size counts the
// payload alone, and the payload is copied so that it outlives the bytes it was read from.
struct SeenItem {
    std::uint32_t type;
    std::uint32_t size;
    std::uint64_t flags;
    std::vector<std::uint8_t> payload;
};

// Reads the items back independently of the library's walker.
std::vector<SeenItem> items(std::span<const std::uint8_t> bytes) {
    std::vector<SeenItem> out;
    std::size_t at = 0;
    while (bytes.size() - at >= 16) {
        // The header is 4 + 4 + 8 bytes, little-endian. An item with a 4-byte payload at offset 0
        // puts the next header at offset 20, since no padding is skipped between items.
        SeenItem item{loadLE32(bytes, at), loadLE32(bytes, at + 4), loadLE64(bytes, at + 8), {}};
        at += 16;
        // Checked before the copy, so a wrong size can't read past the buffer. It also keeps at
        // within the size, which the unsigned subtraction in the loop condition relies on.
        if (bytes.size() - at < item.size) {
            ADD_FAILURE() << "item past the end at " << at;
            break;
        }
        item.payload.assign(bytes.begin() + at, bytes.begin() + at + item.size);
        at += item.size;
        out.push_back(std::move(item));
    }
    // A tail shorter than one header ends the loop without being read and is reported here.
    EXPECT_EQ(at, bytes.size()) << "bytes after the last item";
    return out;
}

TEST(StackSnapshotEncoder, WritesOneContainerPerThreadInsideTheTask) {
    const std::vector<sim::SnapshotThread> threads{{"VM_swapout", 0x1122334455ull}, {"a-thread-name-17", {}}};
    const std::vector<SeenItem> seen = items(sim::encodeStackSnapshot(threads));
    // Item 0 opens the outer container and item 10 closes it. Items 1 to 5 are the first thread
    // and 6 to 9 the second, which has no 2305 item because its byte count is unset.
    const std::vector<std::uint32_t> expected{19, 19, 2307, 2313, 2305, 20, 19, 2307, 2313, 20, 20, 0xF19158EDu};
    std::vector<std::uint32_t> types;
    for (const SeenItem& i : seen) types.push_back(i.type);
    ASSERT_EQ(types, expected);

    // Each container's end names the container it closes.
    EXPECT_EQ(seen[0].flags, seen[10].flags);
    EXPECT_EQ(seen[1].flags, seen[5].flags);
    EXPECT_EQ(seen[6].flags, seen[9].flags);
    // The two threads use different container values, so an end can't be taken for the other
    // thread's.
    EXPECT_NE(seen[1].flags, seen[6].flags);
    EXPECT_EQ(seen[0].size, 4u);

    // Names are zero-terminated and padded to 8 bytes; 16 characters need 24.
    EXPECT_EQ(std::string(seen[3].payload.begin(), seen[3].payload.end()), std::string("VM_swapout\0\0\0\0\0\0", 16));
    // Sixteen characters and the terminator make 17 bytes, which round up to 24. Byte 16 is
    // therefore the terminator.
    EXPECT_EQ(seen[8].payload.size(), 24u);
    EXPECT_EQ(seen[8].payload[16], 0);

    ASSERT_EQ(seen[4].payload.size(), 64u);
    // The byte count sits at offset 24 as 64 bits. The sample value needs five bytes, so storing
    // only the low 32 bits would fail.
    EXPECT_EQ(loadLE64(seen[4].payload, 24), 0x1122334455ull);
    EXPECT_EQ(seen[11].size, 0u);
}

TEST(SimStackSnapshot, CapturesTheProfilesThreadsInTheTaggedFormatOnly) {
    auto device = loadProfileOrFail(R"({"stackSnapshot": {"threads": [
        {"name": "io_flusher", "bytesWritten": null}, {"name": "VM_swapout", "bytesWritten": 8192}]}})");
    ASSERT_TRUE(device);
    device->install();
    auto config = platform::stackSnapshot().createConfig();
    ASSERT_TRUE(config);

    EXPECT_EQ(config->capture(), platform::kErrorUnsupported);  // flags not set yet
    EXPECT_TRUE(config->buffer().empty());

    // The same configuration is used again: the refused capture doesn't spoil it.
    ASSERT_EQ(config->setFlags(kKCDataFlag), platform::kSuccess);
    ASSERT_EQ(config->capture(), platform::kSuccess);
    // A null count in the profile has to become an unset one, not zero, or the encoder would write
    // a different item list.
    const std::vector<sim::SnapshotThread> threads{{"io_flusher", {}}, {"VM_swapout", 8192}};
    const std::vector<std::uint8_t> expected = sim::encodeStackSnapshot(threads);
    EXPECT_EQ(std::vector<std::uint8_t>(config->buffer().begin(), config->buffer().end()), expected);
    // The configuration is dropped first, so that the leftover check runs with none outstanding.
    config.reset();
    expectNoLeftoverHandles(*device);
}

TEST(SimStackSnapshot, AFailingCaptureAnswersTheProfilesStatus) {
    auto device = loadProfileOrFail(R"({"stackSnapshot": {"status": "0xe00002c2"}})");
    ASSERT_TRUE(device);
    device->install();
    auto config = platform::stackSnapshot().createConfig();
    ASSERT_TRUE(config);
    // Set so that the failure below comes from the profile's status and not from a missing flag.
    ASSERT_EQ(config->setFlags(kKCDataFlag), platform::kSuccess);
    EXPECT_EQ(config->capture(), platform::kErrorBadArgument);
    EXPECT_TRUE(config->buffer().empty());
}

TEST(SimStackSnapshot, WithoutTheMemberOrAPlatformThereIsNoConfiguration) {
    {
        sim::Device device;
        device.install();
        EXPECT_EQ(platform::stackSnapshot().createConfig(), nullptr);
    }
    // The block above has already destroyed its device. Even with no platform set, the accessor
    // can be called and its service answers with a null configuration.
    platform::setCurrent(nullptr);
    EXPECT_EQ(platform::stackSnapshot().createConfig(), nullptr);
}

}  // namespace
