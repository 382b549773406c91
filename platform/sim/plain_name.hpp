// Names that become file names inside the state directory (preference
// domains) must not be able to choose a path outside it.
#pragma once

#include <string_view>

namespace sim {

// True for a non-empty name without '/', "..", or NUL.
constexpr bool isPlainName(std::string_view name) noexcept {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace sim
