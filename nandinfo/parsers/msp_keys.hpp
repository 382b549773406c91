// Key table of the MSP statistics buffer: 95 keys, every ID of 0x1000..0x1048
// and 0x2001..0x2016. The data lives in msp_keys.cpp, written by
// scripts/gen_tables.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "nandinfo/util/pooled_text.hpp"

namespace nandinfo {

namespace detail {
// The character pool of the table's texts (msp_keys.cpp).
extern const char kMSPStatsKeyText[];
}  // namespace detail

struct MSPStatsKey {
    std::uint32_t id;
    // Configured element count N; an entry is expected to hold 4 x N bytes.
    std::uint32_t count;
    // The texts, in detail::kMSPStatsKeyText; read them through the accessors
    // below.
    PooledText nameText;
    PooledText sizeText;
    PooledText addText;

    std::string_view name() const noexcept { return nameText.in(detail::kMSPStatsKeyText); }
    // Recorded when an entry's length is not 4 x N; its "%d" takes the length.
    std::string_view sizeMessage() const noexcept { return sizeText.in(detail::kMSPStatsKeyText); }
    // Recorded when the elements cannot be added to the context (names the
    // configured N, not the decoded count).
    std::string_view addMessage() const noexcept { return addText.in(detail::kMSPStatsKeyText); }
};

inline constexpr std::size_t kMSPStatsKeyCount = 95;

// All keys in ID order.
std::span<const MSPStatsKey> mspStatsKeys() noexcept;

// The key with this ID, or null for an ID that is not a key.
const MSPStatsKey* findMSPStatsKey(std::uint32_t id) noexcept;

}  // namespace nandinfo
