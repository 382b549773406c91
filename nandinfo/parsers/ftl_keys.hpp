// Key table of the FTL counter buffer (statistics tunnel command 13). The FTL
// parser and the legacy statistics parser decode the same buffer with it.
// The data lives in ftl_keys.cpp, written by scripts/gen_tables.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "nandinfo/util/pooled_text.hpp"

namespace nandinfo {

namespace detail {
// The character pool of the table's texts (ftl_keys.cpp).
extern const char kStatsBufferKeyText[];
}  // namespace detail

struct StatsBufferKey {
    std::uint32_t id;
    // Configured element count K: 1 for a single counter, more for a run.
    std::uint32_t count;
    // The texts, in detail::kStatsBufferKeyText; read them through the
    // accessors below.
    PooledText nameText;
    PooledText prefixText;
    PooledText addText;
    PooledText mismatchText;

    constexpr bool isRun() const noexcept { return count > 1; }

    // The key's name: the context key of a single counter; for a run the name
    // used in messages and, followed directly by the element index, by the
    // legacy parser.
    std::string_view name() const noexcept { return nameText.in(detail::kStatsBufferKeyText); }
    // The FTL parser's context key: the name for a single counter; for a run
    // the name followed by "_", to which the element index is appended.
    std::string_view prefix() const noexcept { return prefixText.in(detail::kStatsBufferKeyText); }
    // Recorded when the values cannot be added to the context: "... cannot add
    // 1 element to context" for a single counter, "... Cannot add K elements to
    // context" for a run.
    std::string_view addMessage() const noexcept { return addText.in(detail::kStatsBufferKeyText); }
    // Runs only (empty for a single counter): recorded when the buffer's element
    // count differs from K; its "%d" takes the buffer's count.
    std::string_view mismatchMessage() const noexcept { return mismatchText.in(detail::kStatsBufferKeyText); }
};

inline constexpr std::size_t kStatsBufferKeyCount = 570;
inline constexpr std::uint32_t kStatsBufferKeyMaxId = 674;

// All keys in ID order.
std::span<const StatsBufferKey> statsBufferKeys() noexcept;

// The key with this ID, or null for an ID that is not a key.
const StatsBufferKey* findStatsBufferKey(std::uint32_t id) noexcept;

}  // namespace nandinfo
