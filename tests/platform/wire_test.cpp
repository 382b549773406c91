/*
 * Checks the byte-level helpers and the tunnel request built on them. Loads that do not fit give
 * 0, while stores that do not fit return false and leave the bytes alone, so neither needs a range
 * check before the call. The request is encoded to a fixed layout, compared byte by byte, and
 * decoded back.
 */
#include "platform/wire.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace platform::wire;

TEST(Wire, LoadsAreLittleEndianAndZeroPastTheEnd) {
    // One byte more than the widest load: 8 bytes fit at offset 1 and miss by one at offset 2.
    const std::array<std::uint8_t, 9> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    EXPECT_EQ(loadLE16(bytes, 0), 0x0201u);
    EXPECT_EQ(loadLE32(bytes, 1), 0x05040302u);
    EXPECT_EQ(loadLE64(bytes, 1), 0x0908070605040302u);
    EXPECT_EQ(loadLE(bytes, 8, 1), 0x09u);
    // One byte short, an offset past the end, an offset that would wrap, a width past 8.
    EXPECT_EQ(loadLE64(bytes, 2), 0u);
    EXPECT_EQ(loadLE32(bytes, 10), 0u);
    // Offset plus 4 wraps around to 2, which a plain sum check would take for in range.
    EXPECT_EQ(loadLE32(bytes, ~std::uint64_t{0} - 1), 0u);
    EXPECT_EQ(loadLE(bytes, 0, 9), 0u);
}

TEST(Wire, StoresWriteInsideTheSpanOnly) {
    std::array<std::uint8_t, 6> bytes{};
    EXPECT_TRUE(storeLE32(bytes, 2, 0xA1B2C3D4u));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0, 0, 0xD4, 0xC3, 0xB2, 0xA1}));
    // Bytes 3 to 5 exist, but byte 6 does not. Nothing is written, not even the part that fits.
    EXPECT_FALSE(storeLE32(bytes, 3, 0xFFFFFFFFu));
    EXPECT_FALSE(storeLE(bytes, ~std::uint64_t{0}, 1, 1));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0, 0, 0xD4, 0xC3, 0xB2, 0xA1}));

    std::vector<std::uint8_t> out;
    // A width of 3 keeps the three lowest bytes, lowest first.
    appendLE(out, 0x0102030405060708u, 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x08, 0x07, 0x06}));
}

TEST(Wire, TunnelRequestHasItsLayoutOnTheWire) {
    // Four 4-byte fields and an 8-byte address make 24 bytes. The two flags and list index 3
    // together fill the low four bits, 0x0F.
    const TunnelRequest request{13, kTunnelFlagSizePhase | kTunnelFlagOption | (3u << kTunnelListIndexShift), 7, 0x55,
                                0x1122334455667788u};
    const WireTunnelRequest wire = encodeTunnelRequest(request);
    const WireTunnelRequest expected{13,   0, 0, 0, 0x0F, 0,    0,    0,    7,    0,    0,    0,
                                     0x55, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(wire, expected);

    const auto back = decodeTunnelRequest(wire);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->command, 13u);
    EXPECT_TRUE(tunnelSizePhase(back->flags));
    EXPECT_EQ(tunnelListIndex(back->flags), 3u);
    EXPECT_EQ(back->index, 7u);
    EXPECT_EQ(back->length, 0x55u);
    EXPECT_EQ(back->address, 0x1122334455667788u);

    // One byte short gives no request at all.
    EXPECT_FALSE(decodeTunnelRequest(std::span<const std::uint8_t>(wire).first(kTunnelRequestSize - 1)));
}

}  // namespace
