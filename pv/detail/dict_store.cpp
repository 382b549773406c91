#include "pv/detail/dict_store.hpp"

#include <algorithm>
#include <functional>

namespace pv::detail {

namespace {
std::size_t hashKey(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }
}  // namespace

std::size_t DictStore::probe(std::string_view key, std::size_t hash) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::size_t e = slots_[i];
        if (e == kEmpty || (hashes_[e] == hash && entries_[e].first == key)) return i;
    }
}

const Value* DictStore::find(std::string_view key) const noexcept {
    if (slots_.empty()) return nullptr;
    const std::size_t e = slots_[probe(key, hashKey(key))];
    if (e == kEmpty || entries_[e].second.isNone()) return nullptr;
    return &entries_[e].second;
}

void DictStore::set(std::string_view key, Value v) {
    if (v.isNone()) {
        remove(key);
        return;
    }
    // Keep the index at most half full, counting holes, so probes stay short.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        if (holes_ * 2 > entries_.size()) compact();
        if ((entries_.size() + 1) * 2 > slots_.size()) rebuildIndex(slots_.empty() ? 16 : slots_.size() * 2);
    }
    const std::size_t hash = hashKey(key);
    const std::size_t slot = probe(key, hash);
    const std::size_t e = slots_[slot];
    if (e != kEmpty && !entries_[e].second.isNone()) {
        entries_[e].second = std::move(v);
        return;
    }
    // A new key, or one removed earlier: either way it now goes last.
    entries_.emplace_back(std::string(key), std::move(v));
    hashes_.push_back(hash);
    // A hole left by an earlier removal of this key stays until compaction.
    slots_[slot] = entries_.size() - 1;
}

void DictStore::remove(std::string_view key) noexcept {
    if (slots_.empty()) return;
    const std::size_t e = slots_[probe(key, hashKey(key))];
    if (e == kEmpty || entries_[e].second.isNone()) return;
    entries_[e].second = Value();
    ++holes_;
}

void DictStore::reserve(std::size_t count) {
    // A count that the index could not even be sized for is no request at all.
    if (count > entries_.max_size() / 4) return;
    entries_.reserve(count);
    hashes_.reserve(count);
    std::size_t slotCount = slots_.empty() ? 16 : slots_.size();
    while (slotCount < count * 2) slotCount *= 2;
    if (slotCount != slots_.size()) rebuildIndex(slotCount);
}

void DictStore::rebuildIndex(std::size_t slotCount) {
    slots_.assign(slotCount, kEmpty);
    indexEntries();
}

void DictStore::indexEntries() const noexcept {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (entries_[e].second.isNone()) continue;
        std::size_t i = hashes_[e] & mask;
        while (slots_[i] != kEmpty) i = (i + 1) & mask;
        slots_[i] = e;
    }
}

void DictStore::compact() const noexcept {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (entries_[e].second.isNone()) continue;
        if (out != e) {
            entries_[out] = std::move(entries_[e]);
            hashes_[out] = hashes_[e];
        }
        ++out;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(out), entries_.end());
    hashes_.erase(hashes_.begin() + static_cast<std::ptrdiff_t>(out), hashes_.end());
    holes_ = 0;
    // Same slot count, so this reuses the index's memory and cannot fail.
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    indexEntries();
}

const std::vector<DictStore::Entry>& DictStore::entries() const noexcept {
    compact();
    return entries_;
}

}  // namespace pv::detail
