// Little-endian loads from driver buffers. Every load is checked against the
// span it reads from and yields 0 past its end, so a decoder that got its
// arithmetic wrong reads zeros instead of memory it does not own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace nandinfo {

// The `width` bytes (at most 8) at `offset` as an unsigned little-endian
// integer, zero-extended to 64 bits.
inline std::uint64_t loadLE(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                            std::size_t width) noexcept {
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

}  // namespace nandinfo
