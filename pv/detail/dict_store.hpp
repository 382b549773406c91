// Storage of a dictionary: entries in insertion order plus an open-addressing
// hash index over them, so lookup, insertion and replacement are O(1) on
// average however large the dictionary grows.
//
// Removing a key leaves a hole in the entry list that later compaction closes;
// holes never show through entries(), which compacts first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pv/value.hpp"

namespace pv::detail {

class DictStore {
public:
    using Entry = std::pair<std::string, Value>;

    std::size_t size() const noexcept { return entries_.size() - holes_; }
    // The value stored under key, or nullptr.
    const Value* find(std::string_view key) const noexcept;
    // Stores a present value; a new key goes last, an existing one keeps its place.
    void set(std::string_view key, Value v);
    void remove(std::string_view key) noexcept;
    // Room for `count` keys in all, so that adding up to that many neither
    // moves the entries nor rebuilds the index.
    void reserve(std::size_t count);
    const std::vector<Entry>& entries() const noexcept;

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

    // Slot of key in the index: the one holding it, or the empty one that ends its probe.
    std::size_t probe(std::string_view key, std::size_t hash) const noexcept;
    void rebuildIndex(std::size_t slotCount);
    // Puts every entry that is not a hole into the index, whose slots are all empty.
    void indexEntries() const noexcept;
    void compact() const noexcept;

    // Mutable so that entries() can close holes on a const dictionary.
    mutable std::vector<Entry> entries_;       // a hole has a none value
    mutable std::vector<std::size_t> hashes_;  // parallel to entries_
    mutable std::vector<std::size_t> slots_;   // entry index or kEmpty; size is a power of two
    mutable std::size_t holes_ = 0;
};

}  // namespace pv::detail
