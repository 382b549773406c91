// Storage of a dictionary: entries in insertion order, back to back, plus an
// open-addressing index of hash-tagged slots over them, so lookup, insertion
// and replacement are O(1) on average however large the dictionary grows.
// Each slot keeps the low 32 bits of its key's hash beside the entry's
// position: probing compares keys only when the hashes agree, and growing the
// index moves slots without reading a single entry.
//
// Removing a key leaves a hole in the entry list that later compaction closes;
// holes never show through entries(), which compacts first.
//
// Large entry arrays and indexes come from a small per-thread cache of blocks
// (block_cache.hpp), so that a dictionary freed and the next one built reuse
// the same pages instead of handing them back to the kernel in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pv/value.hpp"

namespace pv::detail {

class DictStore {
public:
    DictStore() noexcept = default;
    DictStore(DictStore&& other) noexcept { steal(other); }
    DictStore& operator=(DictStore&& other) noexcept {
        if (this != &other) {
            clear();
            steal(other);
        }
        return *this;
    }
    DictStore(const DictStore&) = delete;
    DictStore& operator=(const DictStore&) = delete;
    ~DictStore() { clear(); }

    std::size_t size() const noexcept { return count_ - holes_; }
    // The value stored under key, or nullptr.
    const Value* find(std::string_view key) const noexcept;
    // Stores a present value; a new key goes last, an existing one keeps its place.
    void set(std::string_view key, Value v);
    void set(Key&& key, Value v);
    void set(const HashedKey& key, Value v);
    // set() of a number held inside its handle, made in place.
    void setU64(std::string_view key, std::uint64_t value);
    void setU64(const HashedKey& key, std::uint64_t value);
    void remove(std::string_view key) noexcept;
    // Room for `count` keys in all, so that adding up to that many neither
    // moves the entries nor grows the index.
    void reserve(std::size_t count);
    std::span<const Entry> entries() const noexcept;

private:
    struct Slot {
        std::uint32_t hash;   // low bits of the key's hash
        std::uint32_t entry;  // entry index plus one; 0 for an empty slot
    };

    // Slot of key: the one holding it, or the empty one that ends its probe.
    std::size_t probe(std::string_view key, std::uint32_t hash) const noexcept;
    // Makes room for one more entry, in the entries and in the index; true
    // when the index was rebuilt, so that slots found before no longer hold.
    bool prepareInsert();
    // True when one more entry needs prepareInsert to make room first.
    bool full() const noexcept;
    template <typename K> void put(K&& key, std::string_view view, std::uint32_t hash, Value v);
    void growEntries(std::size_t capacity);
    void growIndex(std::size_t slotCount);
    // Rebuilds the index from the keys; after compaction only.
    void reindex() const noexcept;
    void compact() const noexcept;
    void clear() noexcept;
    void steal(DictStore& other) noexcept;

    // Mutable so that entries() can close holes on a const dictionary.
    mutable Entry* entries_ = nullptr;  // count_ constructed, capacity_ allocated; a hole has a none value
    mutable std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    mutable Slot* slots_ = nullptr;  // slotCount_ is zero or a power of two
    std::size_t slotCount_ = 0;
    mutable std::size_t holes_ = 0;
    // Whether any entry stored so far has a key or value that owns memory;
    // until one does, clearing destroys no entry one by one.
    bool ownsObjects_ = false;
};

}  // namespace pv::detail
