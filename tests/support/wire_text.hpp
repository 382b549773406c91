// The wire loads and stores (platform/wire.hpp) on the text buffers that the
// simulated drivers and the buffer descriptions hold as std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wire.hpp"

namespace wire_text {

// The bytes of a text buffer, for platform::wire's loads.
inline std::span<const std::uint8_t> bytesOf(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The low `width` bytes of `value`, least significant first, as text.
inline std::string leText(std::uint64_t value, std::size_t width) {
    std::vector<std::uint8_t> bytes;
    platform::wire::appendLE(bytes, value, width);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace wire_text
