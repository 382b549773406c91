#include "pv/detail/dict_store.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "pv/detail/block_cache.hpp"
#include "pv/detail/object.hpp"

namespace pv {

namespace {

std::uint64_t load64(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t load32(const char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A 64 x 64-bit product folded to 64 bits: every bit of either factor reaches
// the low bits, which the index takes its slot from.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) noexcept {
    __extension__ using Wide = unsigned __int128;
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbULL;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ULL;

}  // namespace

// 16 bytes a step, read with whole loads only (the first and last words
// overlap for a key that is not a multiple of 8 long, its length telling them
// apart): copying a tail byte by byte into a word and reading it back would
// stall on the store.
namespace {

inline std::uint64_t hashBytes(std::string_view key) noexcept {
    const char* p = key.data();
    const std::size_t size = key.size();
    std::uint64_t h = kSeed0 ^ fold(size ^ kSeed1, kSeed2);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (size <= 16) {
        if (size >= 8) {
            a = load64(p);
            b = load64(p + size - 8);
        } else if (size >= 4) {
            a = load32(p);
            b = load32(p + size - 4);
        } else if (size > 0) {
            const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
            a = (byte(0) << 16) | (byte(size >> 1) << 8) | byte(size - 1);
        }
    } else {
        std::size_t left = size;
        for (; left > 16; left -= 16, p += 16) h = fold(load64(p) ^ kSeed1, load64(p + 8) ^ h);
        a = load64(p + left - 16);
        b = load64(p + left - 8);
    }
    return fold(kSeed1 ^ size, fold(a ^ kSeed1, b ^ h));
}

}  // namespace

std::uint64_t hashKey(std::string_view key) noexcept { return hashBytes(key); }

namespace detail {

namespace {
inline std::uint32_t slotHash(std::string_view key) noexcept { return static_cast<std::uint32_t>(hashBytes(key)); }
constexpr std::size_t kFirstSlots = 16;
// The index is at most three quarters full, counting holes: the hash tags make
// a longer probe cheap (a slot is compared by its tag alone, eight slots to a
// cache line), and a denser index is fewer pages to clear and touch, which
// for a dictionary built once and read a few times weighs more.
constexpr bool overLoaded(std::size_t used, std::size_t slotCount) noexcept { return used * 4 > slotCount * 3; }
// Entry indexes are kept in 32 bits, plus one for the empty slot.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() - 1;
}  // namespace

// Equal texts, compared in whole words: a key found again (a decoder storing
// a counter it has seen) is a few dozen bytes, for which a call to memcmp
// costs more than the comparison.
inline bool sameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    const std::size_t size = a.size();
    if (size < 8) return a == b;
    const char* p = a.data();
    const char* q = b.data();
    std::uint64_t differ = 0;
    for (std::size_t at = 0; at + 8 < size; at += 8) differ |= load64(p + at) ^ load64(q + at);
    return (differ | (load64(p + size - 8) ^ load64(q + size - 8))) == 0;
}

inline std::size_t DictStore::probe(std::string_view key, std::uint32_t hash) const noexcept {
    const std::size_t mask = slotCount_ - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot s = slots_[i];
        if (s.entry == 0) return i;
        if (s.hash == hash && sameText(entries_[s.entry - 1].first.view(), key)) return i;
    }
}

const Value* DictStore::find(std::string_view key) const noexcept {
    if (slotCount_ == 0) return nullptr;
    const Slot s = slots_[probe(key, slotHash(key))];
    if (s.entry == 0 || entries_[s.entry - 1].second.isNone()) return nullptr;
    return &entries_[s.entry - 1].second;
}

// Out of line, so that the insertion it is called from stays small where it
// is inlined.
[[gnu::noinline]] bool DictStore::prepareInsert() {
    if (count_ >= kMaxEntries) throw std::length_error("dictionary too large");
    bool reindexed = false;
    if (overLoaded(count_ + 1, slotCount_) && holes_ * 2 > count_) {
        compact();
        reindexed = true;
    }
    if (overLoaded(count_ + 1, slotCount_)) {
        growIndex(slotCount_ == 0 ? kFirstSlots : slotCount_ * 2);
        reindexed = true;
    }
    if (count_ == capacity_) growEntries(capacity_ == 0 ? kFirstSlots / 2 : capacity_ * 2);
    return reindexed;
}

inline bool DictStore::full() const noexcept {
    return count_ == capacity_ || overLoaded(count_ + 1, slotCount_) || count_ >= kMaxEntries;
}

template <typename K>
[[gnu::always_inline]] inline void DictStore::put(K&& key, std::string_view view, std::uint32_t hash, Value v) {
    std::size_t slot = 0;
    if (slotCount_ != 0) {
        slot = probe(view, hash);
        const Slot s = slots_[slot];
        if (s.entry != 0 && !entries_[s.entry - 1].second.isNone()) {
            ownsObjects_ |= Access::holdsObject(v);
            entries_[s.entry - 1].second = std::move(v);
            return;
        }
    }
    // A new key, or one removed earlier: either way it now goes last. The
    // slot found stays right unless making room rebuilt the index.
    if (full() && prepareInsert()) slot = probe(view, hash);
    Entry* const entry = new (&entries_[count_]) Entry{Key(std::forward<K>(key)), std::move(v)};
    ownsObjects_ |= entry->first.ownsHeapText() || Access::holdsObject(entry->second);
    ++count_;
    // A hole left by an earlier removal of this key stays until compaction.
    slots_[slot] = {hash, static_cast<std::uint32_t>(count_)};
}

void DictStore::set(std::string_view key, Value v) {
    if (v.isNone()) {
        remove(key);
        return;
    }
    put(key, key, slotHash(key), std::move(v));
}

void DictStore::set(Key&& key, Value v) {
    if (v.isNone()) {
        remove(key.view());
        return;
    }
    const std::string_view view = key.view();
    put(std::move(key), view, slotHash(view), std::move(v));
}

void DictStore::set(const HashedKey& key, Value v) {
    if (v.isNone()) {
        remove(key.key().view());
        return;
    }
    put(key.key(), key.key().view(), static_cast<std::uint32_t>(key.hash()), std::move(v));
}

void DictStore::setU64(std::string_view key, std::uint64_t value) {
    put(key, key, slotHash(key), Access::number(Number::ofUnsigned(NumberType::u64, value)));
}

void DictStore::setU64(const HashedKey& key, std::uint64_t value) {
    put(key.key(), key.key().view(), static_cast<std::uint32_t>(key.hash()),
        Access::number(Number::ofUnsigned(NumberType::u64, value)));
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
    while (overLoaded(count, slotCount)) slotCount *= 2;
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
    auto* fresh = static_cast<Slot*>(takeZeroedBlock(bytes));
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
    // A dictionary of inline keys and scalars (a decoder's counters) has
    // nothing to destroy entry by entry.
    if (ownsObjects_) {
        for (std::size_t i = 0; i < count_; ++i) entries_[i].~Entry();
    }
    giveBlock(entries_, capacity_ * sizeof(Entry));
    giveBlock(slots_, slotCount_ * sizeof(Slot));
    entries_ = nullptr;
    slots_ = nullptr;
    count_ = capacity_ = slotCount_ = holes_ = 0;
    ownsObjects_ = false;
}

void DictStore::steal(DictStore& other) noexcept {
    entries_ = other.entries_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    slots_ = other.slots_;
    slotCount_ = other.slotCount_;
    holes_ = other.holes_;
    ownsObjects_ = other.ownsObjects_;
    other.ownsObjects_ = false;
    other.entries_ = nullptr;
    other.slots_ = nullptr;
    other.count_ = other.capacity_ = other.slotCount_ = other.holes_ = 0;
}

}  // namespace detail

// Here rather than beside the other setters, so that the store's insertion is
// inlined into them whole (a decoder calls them once per counter).
[[gnu::flatten]] void Value::setU64(std::string_view key, std::uint64_t value) {
    if (auto* d = Access::dictionary(*this)) d->setU64(key, value);
}

[[gnu::flatten]] void Value::setU64(const HashedKey& key, std::uint64_t value) {
    if (auto* d = Access::dictionary(*this)) d->setU64(key, value);
}

}  // namespace pv
