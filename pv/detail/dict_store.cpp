#include "pv/detail/dict_store.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "pv/detail/block_cache.hpp"

namespace pv {

namespace {

std::uint64_t load64(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The last step of a 64-bit mixer: every input bit reaches every output bit,
// the low ones included, which the index takes its slot from.
std::uint64_t finalMix(std::uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint64_t hashKey(std::string_view key) noexcept {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = 0x2545F4914F6CDD1DULL ^ (n * kMul);
    for (; n >= 8; n -= 8, p += 8) {
        h = (h ^ load64(p)) * kMul;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = (h ^ tail) * kMul;
        h ^= h >> 29;
    }
    return finalMix(h);
}

namespace detail {

namespace {
std::uint32_t slotHash(std::string_view key) noexcept { return static_cast<std::uint32_t>(hashKey(key)); }
constexpr std::size_t kFirstSlots = 16;
// Entry indexes are kept in 32 bits, plus one for the empty slot.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() - 1;
}  // namespace

std::size_t DictStore::probe(std::string_view key, std::uint32_t hash) const noexcept {
    const std::size_t mask = slotCount_ - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot s = slots_[i];
        if (s.entry == 0) return i;
        if (s.hash == hash && entries_[s.entry - 1].first.view() == key) return i;
    }
}

const Value* DictStore::find(std::string_view key) const noexcept {
    if (slotCount_ == 0) return nullptr;
    const Slot s = slots_[probe(key, slotHash(key))];
    if (s.entry == 0 || entries_[s.entry - 1].second.isNone()) return nullptr;
    return &entries_[s.entry - 1].second;
}

void DictStore::prepareInsert() {
    if (count_ >= kMaxEntries) throw std::length_error("dictionary too large");
    // The index stays at most half full, counting holes, so probes stay short.
    if ((count_ + 1) * 2 > slotCount_ && holes_ * 2 > count_) compact();
    if ((count_ + 1) * 2 > slotCount_) growIndex(slotCount_ == 0 ? kFirstSlots : slotCount_ * 2);
    if (count_ == capacity_) growEntries(capacity_ == 0 ? kFirstSlots / 2 : capacity_ * 2);
}

template <typename K> void DictStore::insertAt(std::size_t slot, std::uint32_t hash, K&& key, Value v) {
    new (&entries_[count_]) Entry{Key(std::forward<K>(key)), std::move(v)};
    ++count_;
    // A hole left by an earlier removal of this key stays until compaction.
    slots_[slot] = {hash, static_cast<std::uint32_t>(count_)};
}

void DictStore::set(std::string_view key, Value v) {
    if (v.isNone()) {
        remove(key);
        return;
    }
    const std::uint32_t hash = slotHash(key);
    if (slotCount_ != 0) {
        const Slot s = slots_[probe(key, hash)];
        if (s.entry != 0 && !entries_[s.entry - 1].second.isNone()) {
            entries_[s.entry - 1].second = std::move(v);
            return;
        }
    }
    // A new key, or one removed earlier: either way it now goes last.
    prepareInsert();
    insertAt(probe(key, hash), hash, key, std::move(v));
}

void DictStore::set(Key&& key, Value v) {
    if (v.isNone()) {
        remove(key.view());
        return;
    }
    const std::uint32_t hash = slotHash(key.view());
    if (slotCount_ != 0) {
        const Slot s = slots_[probe(key.view(), hash)];
        if (s.entry != 0 && !entries_[s.entry - 1].second.isNone()) {
            entries_[s.entry - 1].second = std::move(v);
            return;
        }
    }
    prepareInsert();
    const std::size_t slot = probe(key.view(), hash);
    insertAt(slot, hash, std::move(key), std::move(v));
}

void DictStore::remove(std::string_view key) noexcept {
    if (slotCount_ == 0) return;
    const Slot s = slots_[probe(key, slotHash(key))];
    if (s.entry == 0 || entries_[s.entry - 1].second.isNone()) return;
    entries_[s.entry - 1].second = Value();
    ++holes_;
}

void DictStore::reserve(std::size_t count) {
    // A count that the index could not even be sized for is no request at all.
    if (count > kMaxEntries / 2) return;
    if (count > capacity_) growEntries(count);
    std::size_t slotCount = slotCount_ == 0 ? kFirstSlots : slotCount_;
    while (slotCount < count * 2) slotCount *= 2;
    if (slotCount != slotCount_) growIndex(slotCount);
}

void DictStore::growEntries(std::size_t capacity) {
    std::size_t bytes = capacity * sizeof(Entry);
    auto* fresh = static_cast<Entry*>(takeBlock(bytes));
    for (std::size_t i = 0; i < count_; ++i) {
        new (&fresh[i]) Entry(std::move(entries_[i]));
        entries_[i].~Entry();
    }
    giveBlock(entries_, capacity_ * sizeof(Entry));
    entries_ = fresh;
    capacity_ = bytes / sizeof(Entry);
}

void DictStore::growIndex(std::size_t slotCount) {
    std::size_t bytes = slotCount * sizeof(Slot);
    auto* fresh = static_cast<Slot*>(takeBlock(bytes));
    std::memset(fresh, 0, slotCount * sizeof(Slot));
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < slotCount_; ++i) {
        const Slot s = slots_[i];
        if (s.entry == 0) continue;
        std::size_t j = s.hash & mask;
        while (fresh[j].entry != 0) j = (j + 1) & mask;
        fresh[j] = s;
    }
    giveBlock(slots_, slotCount_ * sizeof(Slot));
    slots_ = fresh;
    slotCount_ = slotCount;
}

void DictStore::reindex() const noexcept {
    std::memset(slots_, 0, slotCount_ * sizeof(Slot));
    const std::size_t mask = slotCount_ - 1;
    for (std::size_t e = 0; e < count_; ++e) {
        const std::uint32_t hash = slotHash(entries_[e].first.view());
        std::size_t i = hash & mask;
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = {hash, static_cast<std::uint32_t>(e + 1)};
    }
}

void DictStore::compact() const noexcept {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (std::size_t e = 0; e < count_; ++e) {
        if (entries_[e].second.isNone()) continue;
        if (out != e) entries_[out] = std::move(entries_[e]);
        ++out;
    }
    for (std::size_t e = out; e < count_; ++e) entries_[e].~Entry();
    count_ = out;
    holes_ = 0;
    // Same slot count, so this reuses the index's memory and cannot fail.
    reindex();
}

std::span<const Entry> DictStore::entries() const noexcept {
    compact();
    return {entries_, count_};
}

void DictStore::clear() noexcept {
    for (std::size_t i = 0; i < count_; ++i) entries_[i].~Entry();
    giveBlock(entries_, capacity_ * sizeof(Entry));
    giveBlock(slots_, slotCount_ * sizeof(Slot));
    entries_ = nullptr;
    slots_ = nullptr;
    count_ = capacity_ = slotCount_ = holes_ = 0;
}

void DictStore::steal(DictStore& other) noexcept {
    entries_ = other.entries_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    slots_ = other.slots_;
    slotCount_ = other.slotCount_;
    holes_ = other.holes_;
    other.entries_ = nullptr;
    other.slots_ = nullptr;
    other.count_ = other.capacity_ = other.slotCount_ = other.holes_ = 0;
}

}  // namespace detail
}  // namespace pv
