#include "nandinfo/parsers/context_node_pool.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <cerrno>
#include <sys/mman.h>
#endif

namespace nandinfo::detail {

constinit thread_local KeptNodes tKeptNodes{nullptr, nullptr, false};

namespace {

void freeChain(ContextNode* node) noexcept {
    while (node != nullptr) {
        ContextNode* next = node->next;
        std::free(node);
        node = next;
    }
}

// Frees what the thread still keeps when it ends. Armed the first time the
// thread keeps a node, so threads that never decode pay nothing.
struct KeptNodesOwner {
    KeptNodesOwner() noexcept = default;
    KeptNodesOwner(const KeptNodesOwner&) = delete;
    KeptNodesOwner& operator=(const KeptNodesOwner&) = delete;
    ~KeptNodesOwner() {
        freeChain(tKeptNodes.keys);
        freeChain(tKeptNodes.values);
        tKeptNodes.keys = nullptr;
        tKeptNodes.values = nullptr;
    }
};

void armOwner() noexcept {
    thread_local KeptNodesOwner owner;
    (void)owner;
    tKeptNodes.ownerArmed = true;
}

// Fresh nodes come from the top of the heap one after the other, so the
// nodes of a large context fill a stretch of memory of their own. Backed by
// huge pages, such a stretch of tens of megabytes is walked through a few
// dozen address translations instead of thousands, and reading ahead is not
// stopped at every 4 KiB page. Asking for that copies the stretch once (tens
// of milliseconds for 50 MB), so it is asked only when a large decode is
// about to use the kept nodes again: a process that decodes one large buffer
// pays nothing. Only a stretch that the fresh nodes fill densely is advised,
// so no memory of others is made resident. The advice changes no byte; where
// the system refuses it, nothing else changes.
constexpr std::uint64_t kAdviseBytes = std::uint64_t{4} << 20;
// The huge page size assumed: a stretch is advised in whole pages of it (the
// system rounds a larger size inward), and fresh nodes closer than this to
// the last one still extend its stretch.
constexpr std::uintptr_t kAssumedHugePage = std::uintptr_t{2} << 20;
constexpr std::size_t kKeptStretches = 8;

struct Stretch {
    std::uintptr_t low;
    std::uintptr_t high;
    std::uint64_t bytes;  // of the fresh nodes in it
};

struct FreshStretches {
    Stretch current;
    Stretch closed[kKeptStretches];
    std::size_t closedCount;
    std::uint64_t bytes;  // of the fresh nodes in all of them
    bool refused;
};
constinit thread_local FreshStretches tFresh{};

#if defined(__linux__)
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
#endif

void advise(const Stretch& stretch, bool& refused) noexcept {
    if (stretch.high - stretch.low > stretch.bytes + stretch.bytes / 4) return;  // not dense
#if defined(__linux__)
    const std::uintptr_t begin = (stretch.low + kAssumedHugePage - 1) & ~(kAssumedHugePage - 1);
    const std::uintptr_t end = stretch.high & ~(kAssumedHugePage - 1);
    if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_COLLAPSE) != 0 &&
        (errno == EINVAL || errno == ENOSYS))
        refused = true;
#else
    (void)refused;
#endif
}

// `begin`: the address of a node just allocated.
void noteFresh(std::uintptr_t begin) noexcept {
    FreshStretches& fresh = tFresh;
    if (fresh.refused) return;
    Stretch& current = fresh.current;
    if (current.bytes != 0 && (begin < current.low || begin > current.high + kAssumedHugePage)) {
        // Not where the last fresh node ended: the heap gave memory from
        // elsewhere, so a new stretch starts here.
        if (current.bytes >= kAssumedHugePage && fresh.closedCount < kKeptStretches)
            fresh.closed[fresh.closedCount++] = current;
        else
            fresh.bytes -= current.bytes;
        current = {};
    }
    const std::uintptr_t end = begin + sizeof(ContextNode);
    if (current.bytes == 0) {
        current.low = begin;
        current.high = end;
    } else if (end > current.high) {
        current.high = end;
    }
    current.bytes += sizeof(ContextNode);
    fresh.bytes += sizeof(ContextNode);
}

ContextNode* take(ContextNode*& kept) noexcept {
    ContextNode* node = kept;
    if (node == nullptr) {
        node = static_cast<ContextNode*>(std::malloc(sizeof(ContextNode)));
        if (node != nullptr) noteFresh(reinterpret_cast<std::uintptr_t>(node));
        return node;
    }
    kept = node->next;
    return node;
}

// The list goes in front, so the nodes used last are handed out first, in
// their list order, while they are still in the cache.
void keep(ContextNode*& kept, ContextNode* head, ContextNode* tail) noexcept {
    if (head == nullptr) return;
    if (tail == nullptr || tail->next != nullptr) {
        tail = head;
        while (tail->next != nullptr) tail = tail->next;
    }
    tail->next = kept;
    kept = head;
}

}  // namespace

NodePair takeFreshNodePair() noexcept {
    ContextNode* key = take(tKeptNodes.keys);
    ContextNode* value = take(tKeptNodes.values);
    if (key != nullptr && value != nullptr) return {key, value};
    // Only a fresh allocation can have failed, and a fresh node is not in any
    // list, so the other one is simply released.
    std::free(key);
    std::free(value);
    return {nullptr, nullptr};
}

void giveBackLists(ContextNode* keyHead, ContextNode* keyTail, ContextNode* valueHead,
                   ContextNode* valueTail) noexcept {
    if (keyHead == nullptr && valueHead == nullptr) return;
    if (!tKeptNodes.ownerArmed) armOwner();
    keep(tKeptNodes.keys, keyHead, keyTail);
    keep(tKeptNodes.values, valueHead, valueTail);
}

void adviseKeptNodes(std::uint64_t pairs) noexcept {
    FreshStretches& fresh = tFresh;
    if (fresh.bytes < kAdviseBytes || pairs < kAdviseBytes / (2 * sizeof(ContextNode))) return;
    bool refused = false;
    for (std::size_t i = 0; i < fresh.closedCount; ++i) advise(fresh.closed[i], refused);
    advise(fresh.current, refused);
    fresh = {};
    fresh.refused = refused;
}

}  // namespace nandinfo::detail
