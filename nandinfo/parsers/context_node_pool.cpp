#include "nandinfo/parsers/context_node_pool.hpp"

#include <cstdlib>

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

ContextNode* take(ContextNode*& kept) noexcept {
    ContextNode* node = kept;
    if (node == nullptr) return static_cast<ContextNode*>(std::malloc(sizeof(ContextNode)));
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

}  // namespace nandinfo::detail
