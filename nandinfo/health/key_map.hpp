// keyMap: legacy counter name (as the legacy statistics parser names it, runs
// with their index and no "_") to the key the legacy NAND info dictionary
// exports it under. The data lives in key_map.cpp, written by
// scripts/gen_tables.py.
#pragma once

#include <span>
#include <string_view>

#include "nandinfo/util/pooled_text.hpp"

namespace nandinfo {

namespace detail {
// The character pool of the rows' texts (key_map.cpp).
extern const char kKeyMapText[];
}  // namespace detail

struct KeyMapRow {
    PooledText nameText;  // in detail::kKeyMapText
    PooledText keyText;

    // Shorter than 100 characters, so a match over 100 characters is an exact match.
    std::string_view name() const noexcept { return nameText.in(detail::kKeyMapText); }
    // Begins with "com.zorva.NANDInfo.".
    std::string_view key() const noexcept { return keyText.in(detail::kKeyMapText); }
};

inline constexpr std::size_t kKeyMapRowCount = 709;

// The 709 rows in table order; the span's end takes the place of the
// terminator row.
std::span<const KeyMapRow> keyMap() noexcept;

// The row for this counter name, or null when the counter is not exported.
const KeyMapRow* findKeyMapRow(std::string_view name) noexcept;

}  // namespace nandinfo
