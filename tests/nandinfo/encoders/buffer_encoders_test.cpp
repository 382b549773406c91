#include <gtest/gtest.h>

#include <vector>

#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "synthetic/msp_buffer_encoder.hpp"

namespace nandinfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte-exact layouts, so that a fault shared by an encoder and its parser
// cannot hide behind a round trip.
TEST(BufferEncoders, CounterBufferLayout) {
    Bytes b;
    ASSERT_TRUE(appendCounterRecord(b, 0x01020304, {0x1122334455667788ull}));
    appendCounterHeader(b, 54, 0x0A0B0C0D);
    appendCounterEndMarker(b);
    const Bytes expected{
        0x04, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00,  // key, count 1
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // element
        0x36, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A,  // header alone
        0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // end marker with one element
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(b, expected);
}

TEST(BufferEncoders, EveryFTLKeyHasItsConfiguredCount) {
    Bytes b;
    appendEveryFTLKey(b, [](const StatsBufferKey&, std::uint32_t) { return 0; });
    std::size_t words = 0;
    for (const StatsBufferKey& key : statsBufferKeys()) words += 1 + key.count;
    EXPECT_EQ(b.size(), words * 8);
    EXPECT_EQ(b[0], 1);  // version first
    EXPECT_EQ(b[4], 1);
}

TEST(BufferEncoders, MSPLayout) {
    Bytes b;
    ASSERT_TRUE(appendMSPEntry(b, 0x1029, {0x01020304}));
    const std::uint8_t odd[] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(appendMSPBytes(b, 0x2003, odd));
    appendMSPEndMarker(b);
    const Bytes expected{
        0x29, 0x10, 0x04, 0x00, 0x04, 0x03, 0x02, 0x01,  // readFail, one element
        0x03, 0x20, 0x03, 0x00, 0xAA, 0xBB, 0xCC,        // raw bytes, no padding
        0xFF, 0x2F, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // end marker with data
    };
    EXPECT_EQ(b, expected);
}

TEST(BufferEncoders, MSPEntriesBeyondTheLengthFieldAreRefused) {
    Bytes b{0x01};
    const std::vector<std::uint32_t> tooMany(16384, 0);  // 65536 bytes
    EXPECT_FALSE(appendMSPEntry(b, 0x1029, tooMany));
    const std::vector<std::uint8_t> tooLong(65536, 0);
    EXPECT_FALSE(appendMSPBytes(b, 0x1029, tooLong));
    EXPECT_EQ(b, Bytes{0x01});
    const std::vector<std::uint8_t> longest(65535, 0);
    EXPECT_TRUE(appendMSPBytes(b, 0x1029, longest));
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[4], 0xFF);
}

}  // namespace
}  // namespace nandinfo
