// What travels between the library and the drivers: little-endian loads and
// stores on byte spans, and the layout of the flash controller's 24-byte
// tunnel request. Both sides of a tunnel call (the storage library and the
// simulated controller) encode and decode the request through this one header.
//
// Every load and store is checked against the span it works on: a load past
// the end yields 0, a store past the end writes nothing and says so.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace platform::wire {

// The `width` bytes (at most 8) at `offset` as an unsigned little-endian
// integer, zero-extended to 64 bits; 0 when they are not all inside `bytes`.
inline std::uint64_t loadLE(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::size_t width) noexcept {
    if (width > sizeof(std::uint64_t) || offset > bytes.size() || bytes.size() - offset < width) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, width);
    } else {
        for (std::size_t i = width; i-- > 0;) value = (value << 8) | p[i];
    }
    return value;
}

inline std::uint64_t loadLE64(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    return loadLE(bytes, offset, 8);
}
inline std::uint32_t loadLE32(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    return static_cast<std::uint32_t>(loadLE(bytes, offset, 4));
}
inline std::uint16_t loadLE16(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    return static_cast<std::uint16_t>(loadLE(bytes, offset, 2));
}

// Writes the low `width` bytes (at most 8) of `value` at `offset`, least
// significant first. False, with nothing written, when they do not fit.
inline bool storeLE(std::span<std::uint8_t> bytes, std::uint64_t offset, std::uint64_t value,
                    std::size_t width) noexcept {
    if (width > sizeof(std::uint64_t) || offset > bytes.size() || bytes.size() - offset < width) return false;
    for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

inline bool storeLE32(std::span<std::uint8_t> bytes, std::uint64_t offset, std::uint32_t value) noexcept {
    return storeLE(bytes, offset, value, 4);
}

// Appends the low `width` bytes (at most 8) of `value`, least significant first.
inline void appendLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    if (width > sizeof(std::uint64_t)) width = sizeof(std::uint64_t);
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// ---- The tunnel request -------------------------------------------------

// The 24-byte input record of a tunnel struct-method call, little-endian on
// the wire whatever the host's byte order.
struct TunnelRequest {
    std::uint32_t command;  // the pair's code of the phase
    std::uint32_t flags;    // bit 0: size phase; bit 1 and bits 2..9: options and list index
    std::uint32_t index;    // MSP number for MSP statistics, otherwise 0
    std::uint32_t length;   // the caller's size value
    std::uint64_t address;  // where the caller receives the buffer pointer
};

inline constexpr std::size_t kTunnelRequestSize = 24;
inline constexpr std::size_t kTunnelCommandOffset = 0;
inline constexpr std::size_t kTunnelFlagsOffset = 4;
inline constexpr std::size_t kTunnelIndexOffset = 8;
inline constexpr std::size_t kTunnelLengthOffset = 12;
inline constexpr std::size_t kTunnelAddressOffset = 16;

static_assert(sizeof(TunnelRequest) == kTunnelRequestSize, "the driver reads exactly 24 bytes");
static_assert(offsetof(TunnelRequest, command) == kTunnelCommandOffset &&
              offsetof(TunnelRequest, flags) == kTunnelFlagsOffset &&
              offsetof(TunnelRequest, index) == kTunnelIndexOffset &&
              offsetof(TunnelRequest, length) == kTunnelLengthOffset &&
              offsetof(TunnelRequest, address) == kTunnelAddressOffset);

// Request flag bits.
inline constexpr std::uint32_t kTunnelFlagSizePhase = 1u << 0;
inline constexpr std::uint32_t kTunnelFlagOption = 1u << 1;
inline constexpr unsigned kTunnelListIndexShift = 2;
inline constexpr std::uint32_t kTunnelListIndexMask = 0xFFu << kTunnelListIndexShift;

// The size phase's answer: one little-endian 32-bit byte count.
inline constexpr std::size_t kTunnelSizeAnswerSize = 4;

using WireTunnelRequest = std::array<std::uint8_t, kTunnelRequestSize>;

inline WireTunnelRequest encodeTunnelRequest(const TunnelRequest& request) noexcept {
    WireTunnelRequest wire{};
    storeLE(wire, kTunnelCommandOffset, request.command, 4);
    storeLE(wire, kTunnelFlagsOffset, request.flags, 4);
    storeLE(wire, kTunnelIndexOffset, request.index, 4);
    storeLE(wire, kTunnelLengthOffset, request.length, 4);
    storeLE(wire, kTunnelAddressOffset, request.address, 8);
    return wire;
}

// The request a driver received; none when the input is shorter than a request.
inline std::optional<TunnelRequest> decodeTunnelRequest(std::span<const std::uint8_t> input) noexcept {
    if (input.size() < kTunnelRequestSize) return std::nullopt;
    return TunnelRequest{loadLE32(input, kTunnelCommandOffset), loadLE32(input, kTunnelFlagsOffset),
                         loadLE32(input, kTunnelIndexOffset), loadLE32(input, kTunnelLengthOffset),
                         loadLE64(input, kTunnelAddressOffset)};
}

inline bool tunnelSizePhase(std::uint32_t flags) noexcept { return (flags & kTunnelFlagSizePhase) != 0; }
inline std::uint32_t tunnelListIndex(std::uint32_t flags) noexcept {
    return (flags & kTunnelListIndexMask) >> kTunnelListIndexShift;
}

}  // namespace platform::wire
