// The firmware image service ("ZorvaNVMeEAN"): the size and the update count
// of one firmware image, named by its four-character code. Each read opens a
// connection of its own and closes it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/types.hpp"

namespace nandinfo {

inline constexpr const char* kEANServiceClass = "ZorvaNVMeEAN";
inline constexpr std::uint32_t kEANImageSizeSelector = 3;
inline constexpr std::uint32_t kEANUpdateCountSelector = 7;

// A four-character code: the first character in the most significant byte.
// Characters past the fourth are ignored; missing ones count as 0.
constexpr std::uint32_t fourCharCode(std::string_view code) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
    }
    return value;
}

// The image's size or update count; 0 on failure (which callers cannot tell
// from a genuine 0). Failures go to the system log only.
std::uint64_t GetEANImageSize(std::uint32_t imageCode);
std::uint64_t GetEANUpdateCount(std::uint32_t imageCode);

}  // namespace nandinfo
