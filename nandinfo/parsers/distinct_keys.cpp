/*
 * Folds repeated keys into one entry each, using an open-addressing hash table with linear
 * probing. Slots refer to entries by position, so growing the table rebuilds only the slots and
 * leaves entry order and key text alone.
 */
#include "nandinfo/parsers/distinct_keys.hpp"

#include <functional>

namespace nandinfo::detail {

namespace {

// Room for the keys of one FTL buffer without regrowing.
constexpr std::size_t kFirstSlotCount = 4096;

}  // namespace

std::string_view DistinctKeys::key(std::size_t i) const noexcept {
    const Entry& entry = entries_[i];
    return std::string_view(text_).substr(entry.offset, entry.size);
}

void DistinctKeys::add(std::string_view key, std::uint64_t value) {
    // Keeps a slot empty for the unbounded probe below to stop at. With 2048 entries in 4096 slots
    // the next call doubles the table, even for a known key.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t hash = std::hash<std::string_view>{}(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::size_t slot = slots_[i];
        if (slot == kEmpty) {
            entries_.push_back({text_.size(), key.size(), hash, value});
            text_.append(key);
            // Taken after the push, so the size is the new index plus one.
            slots_[i] = entries_.size();
            return;
        }
        Entry& entry = entries_[slot - 1];
        if (entry.hash == hash && entry.size == key.size() &&
            std::string_view(text_.data() + entry.offset, entry.size) == key) {
            entry.value = value;
            return;
        }
    }
}

void DistinctKeys::grow() {
    slots_.assign(slots_.empty() ? kFirstSlotCount : slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    // Entries are already distinct, so their stored hashes suffice and no text is compared.
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t i = entries_[e].hash & mask;
        while (slots_[i] != kEmpty) i = (i + 1) & mask;
        slots_[i] = e + 1;
    }
}

}  // namespace nandinfo::detail
