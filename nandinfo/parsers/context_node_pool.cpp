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
// nodes of a large context fill a stretch of memory of their own. Once a few
// megabytes of them are there, the stretch is asked to be backed by huge
// pages: walking a context of tens of megabytes then needs a few dozen
// translations instead of thousands, and reading ahead is not stopped at
// every 4 KiB page. Only a stretch that the fresh nodes fill densely is
// advised, so no memory of others is made resident. The advice changes no
// byte; where the system refuses it, nothing else changes.
constexpr std::uint64_t kAdviseBytes = std::uint64_t{4} << 20;
// The huge page size assumed where one advised stretch meets the next: a
// huge page that spans both is in neither, so the next begins at it.
constexpr std::uintptr_t kAssumedHugePage = std::uintptr_t{2} << 20;

struct FreshSpan {
    std::uintptr_t low;
    std::uintptr_t high;
    std::uint64_t bytes;
    bool refused;
};
constinit thread_local FreshSpan tFresh{0, 0, 0, false};

#if defined(__linux__)
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
#endif

void adviseFresh() noexcept {
    FreshSpan& fresh = tFresh;
    const std::uint64_t span = fresh.high - fresh.low;
    // Densely filled: the span holds little but the fresh nodes (and the
    // part of a huge page carried over from the stretch before).
    if (span <= fresh.bytes + fresh.bytes / 4 + kAssumedHugePage) {
#if defined(__linux__)
        // Whole huge pages only (the system rounds a larger size inward).
        const std::uintptr_t begin = (fresh.low + kAssumedHugePage - 1) & ~(kAssumedHugePage - 1);
        const std::uintptr_t end = fresh.high & ~(kAssumedHugePage - 1);
        if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_COLLAPSE) != 0 &&
            (errno == EINVAL || errno == ENOSYS))
            fresh.refused = true;
#endif
        fresh.low = fresh.high & ~(kAssumedHugePage - 1);
    } else {
        fresh.low = fresh.high;
    }
    fresh.bytes = 0;
}

// `begin`: the address of a node just allocated.
void noteFresh(std::uintptr_t begin) noexcept {
    FreshSpan& fresh = tFresh;
    if (fresh.refused) return;
    const std::uintptr_t end = begin + sizeof(ContextNode);
    if (fresh.bytes == 0 && fresh.low == fresh.high) {
        fresh.low = begin;
        fresh.high = end;
    } else if (begin < fresh.low || begin > fresh.high + kAssumedHugePage) {
        // Not where the last fresh node ended: the heap gave memory from
        // elsewhere, so the stretch starts again here.
        fresh.low = begin;
        fresh.high = end;
        fresh.bytes = 0;
    } else if (end > fresh.high) {
        fresh.high = end;
    }
    fresh.bytes += sizeof(ContextNode);
    if (fresh.bytes >= kAdviseBytes) adviseFresh();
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
    // The end of a large context's stretch, too short for a step of its
    // own, is advised when the context comes back, if a huge page may fit.
    if (tFresh.bytes >= kAssumedHugePage / 2) adviseFresh();
}

}  // namespace nandinfo::detail
