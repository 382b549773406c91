// Lookup side of the hash indexes that scripts/gen_tables.py writes next to the
// constant string tables. An index is an array of slots whose count is a power
// of two; a slot holds the position of an entry in its table, or kEmptySlot.
// An entry sits in the slot its key hashes to (FNV-1a 64 over the key's bytes,
// masked to the slot count) or, when that one was taken, in the next free slot
// after it (linear probing, wrapping around). The generator keeps every index
// at most half full, so a miss ends at an empty slot after a few probes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace nandinfo {

inline constexpr std::int16_t kEmptySlot = -1;

constexpr std::uint64_t fnv1a64(std::string_view text) noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Position of the entry whose projected key equals `key`, or -1. `entries` is
// the table: a span of entries, or any list with size() and operator[] (such
// as the texts of a pool, nandinfo/util/pooled_text.hpp).
template <typename Entries, typename Projection = std::identity>
constexpr int findInStaticHash(std::span<const std::int16_t> slots, const Entries& entries, std::string_view key,
                               Projection project = {}) noexcept {
    if (!std::has_single_bit(slots.size())) return -1;
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(fnv1a64(key)) & mask;
    // Bounded by the slot count so that even a full index cannot loop forever.
    for (std::size_t probes = 0; probes < slots.size(); ++probes, slot = (slot + 1) & mask) {
        const std::int16_t position = slots[slot];
        if (position == kEmptySlot) return -1;
        if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return -1;
        if (std::string_view(std::invoke(project, entries[static_cast<std::size_t>(position)])) == key) return position;
    }
    return -1;
}

// Whether an index is well formed for its table: a power-of-two slot count at
// most half used, and every entry found at its own position. The generated
// tables check this at compile time.
template <typename Entries, typename Projection = std::identity>
constexpr bool staticHashIndexes(std::span<const std::int16_t> slots, const Entries& entries,
                                 Projection project = {}) noexcept {
    if (!std::has_single_bit(slots.size()) || entries.size() * 2 > slots.size()) return false;
    std::size_t used = 0;
    for (const std::int16_t position : slots)
        if (position != kEmptySlot) ++used;
    if (used != entries.size()) return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (findInStaticHash(slots, entries, std::string_view(std::invoke(project, entries[i])), project) !=
            static_cast<int>(i))
            return false;
    return true;
}

}  // namespace nandinfo
