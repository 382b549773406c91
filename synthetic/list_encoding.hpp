// Little-endian writing shared by the list encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nandinfo::detail {

inline void appendLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace nandinfo::detail
