// createNANDInfoDictionary: the fixed entries from the context's slots, then
// every keyMap counter of its pairs, then the figures folded from the
// partition and maintenance counters.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "nandinfo/health/key_map.hpp"
#include "nandinfo/health/legacy_counter_roles.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/round_sig.hpp"
#include "nandinfo/parsers/context_list.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kSecondsAt2000 = 946684800;  // 2000-01-01 00:00:00 UTC
constexpr std::uint64_t kSecondsPerWeek = 604800;
// The controller reports a partition it does not have with this start.
constexpr std::uint64_t kNoPartitionStart = 0xFFFFFFFF;
constexpr std::uint64_t kRoundedDurationDigits = 3;

// The slots are unsigned; the dictionary has always carried them signed.
pv::Value signed32(std::uint32_t slot) { return pv::I32(static_cast<std::int32_t>(slot)); }
pv::Value signed64(std::uint64_t value) { return pv::I64(static_cast<std::int64_t>(value)); }

bool storeDemoModeEnabled() {
    const pv::Value demo = platform::preferences().copyValue("StoreDemoMode", "com.zorva.demo-settings");
    return demo.isBool() && demo.asBool();
}

std::uint64_t formatWeeksSince2000(std::uint64_t formatTime) {
    if (formatTime <= kSecondsAt2000) return 0;
    return (formatTime - kSecondsAt2000) / kSecondsPerWeek;
}

// The memory-pressure durations are reported coarsely, like the whitelisted
// counters, so that the exact figure does not single out a device.
bool isRoundedDuration(std::string_view name) { return name == "maxMemLowDuration" || name == "maxMemChokeDuration"; }

struct FoldedCounters {
    std::uint64_t userStart = 0;
    std::uint64_t intermediateStart = 0;
    bool userStartSeen = false;
    bool intermediateStartSeen = false;
    std::uint64_t maintenanceRequests = 0;
    std::uint64_t failedReads = 0;
    std::uint64_t failedProgs = 0;
    std::uint64_t failedErases = 0;

    void fold(LegacyCounterRole role, std::uint64_t v) {
        switch (role) {
            case LegacyCounterRole::userPartitionStart:
                userStart = v;
                userStartSeen = v != kNoPartitionStart;
                break;
            case LegacyCounterRole::intermediatePartitionStart:
                intermediateStart = v;
                intermediateStartSeen = v != kNoPartitionStart;
                break;
            case LegacyCounterRole::maintenanceRequest: maintenanceRequests += v; break;
            case LegacyCounterRole::failedRead:
                if (v != 0) ++failedReads;
                break;
            case LegacyCounterRole::failedProg:
                if (v != 0) ++failedProgs;
                break;
            case LegacyCounterRole::failedErase:
                if (v != 0) ++failedErases;
                break;
        }
    }
};

void addSlotEntries(const LegacyStatsContext& cxt, bool forStructuredLog, pv::Value& out) {
    if (!forStructuredLog) {
        out.set(kNANDInfoExportVersionKey, signed32(cxt.exportVersion));
        out.set(kNANDInfoDriverVersionKey, pv::I32(cxt.driverVersion));
        out.set(kNANDInfoDemoModeKey, pv::I64(storeDemoModeEnabled() ? 1 : 0));
    }
    out.set(kNANDInfoNumVirtualBlocksKey, signed32(cxt.numVirtualBlocks));
    out.set(kNANDInfoPagesPerVirtualBlockKey, signed32(cxt.pagesPerVirtualBlock));
    out.set(kNANDInfoBytesPerPageKey, signed32(cxt.bytesPerPage));
    out.set(kNANDInfoNumLogicalReadsKey, signed64(cxt.hostReads));
    out.set(kNANDInfoNumLogicalWritesKey, signed64(cxt.hostWrites));
    out.set(kNANDInfoNumFreeVirtualBlocksKey, signed64(cxt.numFreeVirtualBlocks));
    out.set(kNANDInfoNumWearLevelOpsKey, signed64(cxt.wearLevMoves));
    out.set(kNANDInfoNumPhysicalReadsKey, signed64(cxt.nandReads));
    out.set(kNANDInfoNumPhysicalWritesKey, signed64(cxt.nandWrites));
    out.set(kNANDInfoNumPhysicalErasesKey, signed64(cxt.bandErases));
    out.set(kNANDInfoNumNodesFreeKey, signed64(cxt.IND_pool_free));
    out.set(kNANDInfoNumNodesTotalKey, signed64(cxt.IND_pool_count));
    out.set(kNANDInfoFormatWeeksSince2000Key, signed64(formatWeeksSince2000(cxt.utilFormatTime)));
    out.set(kNANDInfoNumSleepOpsKey, signed64(cxt.numSleepOps));
    out.set(kNANDInfoHighEnduranceBlockEraseCountKey, signed64(cxt.maxHighEnduranceBlockErases));
    out.set(kNANDInfoBlocksPerVirtualBlock, signed32(cxt.blocksPerVirtualBlock));
    for (std::size_t i = 0; i < kNANDInfoReadsBeforeErasureKeys.size(); ++i) {
        out.set(kNANDInfoReadsBeforeErasureKeys[i], signed64(cxt.readCountHisto[i]));
    }
}

// The counter meanings' index hashes a name a word at a time, in the words
// that a node's text lies in, so that a node's name is measured and hashed in
// one pass: the words up to the one that holds the terminating zero, that one
// with the zero and the bytes after it cleared, then the length. A name given
// as text is hashed from the same words. Texts of kLongText bytes or more
// (none of the tables' names) take the dictionary's hash instead. Like that
// hash it is well spread but not built to withstand names chosen to collide;
// a collision costs a comparison, never a wrong answer.
constexpr std::size_t kLongText = 96;
constexpr std::uint64_t kNameSeed = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kNameFactor = 0xBF58476D1CE4E5B9ULL;

// A 64 x 64-bit product folded to 64 bits.
inline std::uint64_t mixWord(std::uint64_t h, std::uint64_t word) noexcept {
    __extension__ using Wide = unsigned __int128;
    const Wide r = static_cast<Wide>(h ^ word) * kNameFactor;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

std::uint64_t hashName(std::string_view name) noexcept {
    if (name.size() >= kLongText) return pv::hashKey(name);
    std::uint64_t h = kNameSeed;
    // Up to and including the word that the terminating zero would be in.
    for (std::size_t at = 0; at <= name.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, std::min<std::size_t>(8, name.size() - at));
        h = mixWord(h, word);
    }
    return mixWord(h, name.size());
}

struct NodeName {
    std::string_view text;
    std::uint64_t hash;
};

// A key node's name and its hashName, in one pass over its words. Node texts
// are always terminated inside the node, but the length is still bounded by
// the field rather than trusted.
inline NodeName nodeName(const ContextNode& node) noexcept {
    static_assert(sizeof(node.text) >= kLongText);
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t h = kNameSeed;
        for (std::size_t at = 0; at < kLongText; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, node.text + at, sizeof word);
            const std::size_t before = detail::firstZeroByte(word);
            if (before < 8) {
                const std::uint64_t kept = before == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - 8 * before));
                const std::size_t size = at + before;
                return {{node.text, size}, mixWord(mixWord(h, kept), size)};
            }
            h = mixWord(h, word);
        }
    }
    const std::string_view text(node.text, detail::textLength(node));
    return {text, hashName(text)};
}

// Equal texts, compared in whole words: a counter name is a few dozen bytes,
// for which a call to memcmp costs more than the comparison. Every load lies
// inside both texts.
bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    const std::size_t size = a.size();
    if (size < 8) return a == b;
    const auto load = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    std::uint64_t differ = 0;
    for (std::size_t at = 0; at + 8 < size; at += 8) differ |= load(a.data() + at) ^ load(b.data() + at);
    return (differ | (load(a.data() + size - 8) ^ load(b.data() + size - 8))) == 0;
}

// What a counter name stands for: a role that folds it, or else the keyMap
// row it is exported under. Both tables answer through an FNV-1a index that
// reads one byte at a time; a decode asks for every pair, so the two answers
// are kept together here, behind one index of hashName, with each row's
// exported key hashed once for the dictionary. Built on first use, in static
// storage: none of it is on the heap.
constexpr std::uint16_t kNoRow = 0xFFFF;
static_assert(kKeyMapRowCount < kNoRow);

struct CounterMeaning {
    std::string_view name;
    std::uint16_t row = kNoRow;  // index into keyMap(), or kNoRow for a name with a role
    LegacyCounterRole role{};    // when row is kNoRow
};

template <std::size_t... I>
std::array<pv::HashedKey, sizeof...(I)> hashedKeys(std::span<const KeyMapRow> rows, std::index_sequence<I...>) {
    return {pv::HashedKey(pv::Key::referring(rows[I].key()))...};
}

class CounterMeanings {
public:
    CounterMeanings() : exported_(hashedKeys(keyMap(), std::make_index_sequence<kKeyMapRowCount>{})) {
        const std::span<const KeyMapRow> rows = keyMap();
        for (std::size_t i = 0; i < rows.size(); ++i) add(rows[i].name()).row = static_cast<std::uint16_t>(i);
        // The roles are asked first, so a name with a role never reaches its row.
        for (const std::string_view name : legacyCounterRoleNames()) {
            CounterMeaning& m = add(name);
            m.role = *legacyCounterRole(name);
            m.row = kNoRow;
        }
    }

    const CounterMeaning* find(const NodeName& name) const noexcept {
        const auto hash = static_cast<std::uint32_t>(name.hash);
        for (std::size_t i = hash & kMask;; i = (i + 1) & kMask) {
            const Slot s = slots_[i];
            if (s.entry == 0) return nullptr;
            if (s.hash == hash && sameName(meanings_[s.entry - 1].name, name.text)) return &meanings_[s.entry - 1];
        }
    }

    // The exported key of a keyMap row, hashed once.
    const pv::HashedKey& exportedKey(std::uint16_t row) const noexcept { return exported_[row]; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;  // index plus one; 0 for an empty slot
    };
    // At most half full for the 709 rows and the roles.
    static constexpr std::size_t kSlots = 2048;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::size_t kCapacity = kKeyMapRowCount + kLegacyCounterRoleCount;
    static_assert(kCapacity * 2 <= kSlots);

    CounterMeaning& add(std::string_view name) {
        const auto hash = static_cast<std::uint32_t>(hashName(name));
        std::size_t i = hash & kMask;
        for (;; i = (i + 1) & kMask) {
            const Slot s = slots_[i];
            if (s.entry == 0) break;
            if (s.hash == hash && meanings_[s.entry - 1].name == name) return meanings_[s.entry - 1];
        }
        // Both tables are fixed at build time and their sizes are the constants above.
        if (count_ == kCapacity) std::abort();
        meanings_[count_] = {name, kNoRow, {}};
        slots_[i] = {hash, static_cast<std::uint32_t>(++count_)};
        return meanings_[count_ - 1];
    }

    std::array<CounterMeaning, kCapacity> meanings_{};
    std::size_t count_ = 0;
    std::array<Slot, kSlots> slots_{};
    std::array<pv::HashedKey, kKeyMapRowCount> exported_;
};

const CounterMeanings& counterMeanings() {
    static const CounterMeanings meanings;
    return meanings;
}

// The keyMap counters of one decode: each row's last value, and the rows in
// the order of their first pair. A later pair of a row replaces its value and
// keeps its place, as storing it in the dictionary again would, so that each
// exported key reaches the dictionary once however often the buffer repeats
// it (the rows' keys are unique). Lives on the stack.
class ExportedCounters {
public:
    void store(std::uint16_t row, std::uint64_t v) noexcept {
        if (!seen_[row]) {
            seen_[row] = true;
            order_[count_++] = row;
        }
        values_[row] = v;
    }
    std::size_t count() const noexcept { return count_; }

    void addTo(const CounterMeanings& meanings, pv::Value& out) const {
        const std::span<const KeyMapRow> rows = keyMap();
        for (std::size_t i = 0; i < count_; ++i) {
            const std::uint16_t row = order_[i];
            std::uint64_t v = values_[row];
            if (isRoundedDuration(rows[row].name()))
                v = roundSig(static_cast<std::uint32_t>(v), kRoundedDurationDigits);
            out.setKey(meanings.exportedKey(row), signed64(v));
        }
    }

private:
    std::array<std::uint64_t, kKeyMapRowCount> values_;  // set for the rows seen, the only ones read
    std::array<std::uint16_t, kKeyMapRowCount> order_;   // the first count_ are set
    std::array<bool, kKeyMapRowCount> seen_{};
    std::size_t count_ = 0;
};

// Entries besides the rows: the slot entries and the folded figures.
constexpr std::size_t kSlotEntryCount = 19 + kNANDInfoReadsBeforeErasureKeys.size();
constexpr std::size_t kFoldedEntryCount = 5;
// CopyNANDInfo adds the two purgeable-space entries after the others; room
// for them too saves it moving every entry to a block twice the size.
constexpr std::size_t kPurgeableEntryCount = 2;

// Asks for the nodes kAhead places further down both lists before the walk
// reaches them. A context's nodes usually lie in memory at a steady stride
// (the node pool hands them out in the order they came back), so the stride
// from a node to its next tells where the later ones are; reading them one
// pointer at a time waits for memory at every node once a context outgrows the
// caches (a third of the walk's time at 100 times the default record count).
// A guess that is wrong only fetches memory for nothing: a prefetch never
// faults, and the addresses are worked out as integers.
constexpr std::uintptr_t kAhead = 8;
inline void fetchAhead(const ContextNode* key, const ContextNode* value) noexcept {
    const auto at = [](const ContextNode* node) { return reinterpret_cast<std::uintptr_t>(node); };
    const std::uintptr_t keyStride = at(key->next) - at(key);
    const std::uintptr_t valueStride = at(value->next) - at(value);
    const std::uintptr_t keyAhead = at(key) + keyStride * kAhead;
    const std::uintptr_t valueAhead = at(value) + valueStride * kAhead;
    __builtin_prefetch(reinterpret_cast<const void*>(keyAhead));
    __builtin_prefetch(reinterpret_cast<const void*>(keyAhead + offsetof(ContextNode, next)));
    __builtin_prefetch(reinterpret_cast<const void*>(valueAhead + offsetof(ContextNode, value)));
    __builtin_prefetch(reinterpret_cast<const void*>(valueAhead + offsetof(ContextNode, next)));
}

}  // namespace

pv::Value createNANDInfoDictionary(const LegacyStatsContext& cxt, bool forStructuredLog) {
    const CounterMeanings& meanings = counterMeanings();
    FoldedCounters folded;
    ExportedCounters exported;
    const ContextNode* key = cxt.keyHead;
    const ContextNode* value = cxt.valueHead;
    for (; key != nullptr && value != nullptr; key = key->next, value = value->next) {
        fetchAhead(key, value);
        const CounterMeaning* meaning = meanings.find(nodeName(*key));
        if (meaning == nullptr) continue;
        if (meaning->row == kNoRow) {
            folded.fold(meaning->role, value->value);
        } else {
            exported.store(meaning->row, value->value);
        }
    }

    // The walk has no effects of its own, so the entries go in now, in the
    // order the pairs gave them, into a dictionary made to size once.
    pv::Value out = pv::Dictionary();
    out.reserve(kSlotEntryCount + exported.count() + kFoldedEntryCount + kPurgeableEntryCount);
    addSlotEntries(cxt, forStructuredLog, out);
    exported.addTo(meanings, out);

    if (folded.userStartSeen && folded.intermediateStartSeen) {
        out.set(kNANDInfoIntermediatePartitionSizeKey, signed64(folded.userStart - folded.intermediateStart));
    }
    out.set(kNANDInfoNumMaintenanceRequestsKey, signed64(folded.maintenanceRequests));
    out.set(kNANDInfoMaintenanceFailedReadKey, signed64(folded.failedReads));
    out.set(kNANDInfoMaintenanceFailedProgKey, signed64(folded.failedProgs));
    out.set(kNANDInfoMaintenanceFailedEraseKey, signed64(folded.failedErases));
    return out;
}

}  // namespace nandinfo
