#include "nandinfo/health/vm_freezer.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "nandinfo/health/esr_keys.hpp"
#include "platform/wire.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

constexpr const char* kSwapOutThreadName = "VM_swapout";

using Bytes = std::span<const std::uint8_t>;

// One item whose header and whole payload lie inside the snapshot. Offsets
// are 64-bit so that a hostile payload size cannot wrap them.
struct Item {
    std::uint64_t offset;
    std::uint32_t type;
    std::uint32_t size;
    std::uint64_t flags;
    std::uint64_t payload;
    std::uint64_t next;
};

std::optional<Item> itemAt(Bytes bytes, std::uint64_t offset) {
    const std::uint64_t total = bytes.size();
    if (offset > total || total - offset < kKCDataItemHeaderSize) return std::nullopt;
    Item item{};
    item.offset = offset;
    item.type = platform::wire::loadLE32(bytes, offset);
    item.size = platform::wire::loadLE32(bytes, offset + 4);
    item.flags = platform::wire::loadLE64(bytes, offset + 8);
    item.payload = offset + kKCDataItemHeaderSize;
    if (total - item.payload < item.size) return std::nullopt;
    item.next = item.payload + item.size;
    return item;
}

// A container-begin item names the container's kind in its first 4 payload
// bytes; a shorter one is no container.
bool isContainerBegin(const Item& item) { return item.type == KCDATA_TYPE_CONTAINER_BEGIN && item.size >= 4; }

// strncmp(name, text, length) == 0, reading `text` no further than `length`.
// An empty name item names no thread, so it matches nothing.
bool sameName(const char* name, Bytes text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char a = name[i];
        if (a != static_cast<char>(text[i])) return false;
        if (a == '\0') return true;
    }
    return true;
}

struct Outcome {
    bool found = false;
    std::uint64_t stop = 0;  // offset of the item the search stopped at
    bool closed = false;     // stopped at its own container-end item
    std::optional<Bytes> stats;
};

// The search from `offset`: skip to the first container, then scan it,
// descending into the containers nested in it.
Outcome search(Bytes bytes, std::uint64_t offset, const char* name, unsigned depth) {
    Outcome out;
    std::uint64_t at = offset;
    std::optional<Item> item;
    for (;;) {
        item = itemAt(bytes, at);
        if (!item || item->type == KCDATA_BUFFER_END || isContainerBegin(*item)) break;
        at = item->next;
    }
    // Nesting past the bound ends the search here, as an unusable item would.
    if (!item || item->type == KCDATA_BUFFER_END || depth > kMaxKCDataContainerDepth) {
        out.stop = at;
        return out;
    }

    const std::uint64_t id = item->flags;
    std::optional<Bytes> threadName;
    std::optional<Bytes> stats;
    at = item->next;
    for (;;) {
        item = itemAt(bytes, at);
        if (!item || item->type == KCDATA_BUFFER_END) break;
        if (item->type == KCDATA_TYPE_CONTAINER_END && item->flags == id) {
            out.closed = true;
            break;
        }
        if (isContainerBegin(*item)) {
            Outcome nested = search(bytes, at, name, depth + 1);
            if (nested.found) return nested;
            at = nested.stop;
            // A nested container that never closed leaves nothing to go on with.
            if (!nested.closed) break;
            at = itemAt(bytes, at)->next;
            continue;
        }
        if (item->type == kThreadNameItem) {
            threadName = bytes.subspan(item->payload, std::min<std::uint64_t>(item->size, kKCDataThreadNameMax));
        } else if (item->type == kIOStatsItem) {
            stats = bytes.subspan(item->payload, item->size);
        }
        at = item->next;
    }
    out.stop = at;
    out.found = threadName && sameName(name, *threadName);
    if (out.found) out.stats = stats;
    return out;
}

Bytes bytesBetween(const void* item, const void* end) {
    const auto first = reinterpret_cast<std::uintptr_t>(item);
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    if (item == nullptr || end == nullptr || last <= first) return {};
    return Bytes(static_cast<const std::uint8_t*>(item), static_cast<std::size_t>(last - first));
}

}  // namespace

std::int32_t getIOStatsWithThreadnameFromKCDataHelper(const void* item, const void* end, const char* name,
                                                      const void** stats, KCDataPosition* position) {
    if (name == nullptr) {
        if (position != nullptr) *position = {item, end};
        return 0;
    }
    const Bytes bytes = bytesBetween(item, end);
    const Outcome outcome = search(bytes, 0, name, 0);
    if (position != nullptr) {
        const void* stop = bytes.empty() ? item : static_cast<const void*>(bytes.data() + outcome.stop);
        *position = {stop, end};
    }
    if (!outcome.found) return 0;
    if (stats != nullptr) *stats = outcome.stats ? static_cast<const void*>(outcome.stats->data()) : nullptr;
    return 1;
}

std::int32_t getIOStatsWithThreadnameFromKCData(const void* item, const void* end, const char* name,
                                                const void** stats) {
    return getIOStatsWithThreadnameFromKCDataHelper(item, end, name, stats, nullptr);
}

pv::Value gatherVMFreezerData() {
    pv::Value result = pv::Dictionary();
    std::unique_ptr<platform::StackSnapshotConfig> config = platform::stackSnapshot().createConfig();
    if (!config) return result;
    if (config->setFlags(kStackSnapshotFlagTaggedItems) != platform::kSuccess) return result;
    if (config->capture() != platform::kSuccess) return result;
    const Bytes snapshot = config->buffer();
    if (snapshot.empty()) return result;

    const Outcome outcome = search(snapshot, 0, kSwapOutThreadName, 0);
    if (!outcome.found) return result;
    // A statistics item too short to hold the counter tells nothing more than
    // a missing one.
    const std::uint64_t bytesWritten =
        outcome.stats ? platform::wire::loadLE64(*outcome.stats, kKCDataIOStatsBytesWrittenOffset) : 0;
    result.set(kESR_VMFreezer_bytesWritten, pv::U64(bytesWritten));
    result.set(kNANDInfoVMFreezerNumPhysicalWritesKey, pv::U64(bytesWritten));
    return result;
}

pv::Value CopyVMFreezerNANDInfo() { return gatherVMFreezerData(); }

}  // namespace nandinfo
