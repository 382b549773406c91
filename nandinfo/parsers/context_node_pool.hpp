// Where context nodes come from and go back to. Decoding makes two nodes per
// counter and a context is usually emptied soon after, so every thread keeps
// the nodes it was given back and hands them out again: after the first
// decode, filling and emptying a context no longer reaches malloc and free.
//
// Key nodes and value nodes are kept apart, each in the order of the list it
// came back in, so the next context is laid out in memory as the last one
// was: walking its lists reads memory in a steady stride that the processor
// fetches ahead, even when the lists are far larger than its caches.
//
// Each node is still a block of its own on the C heap, so a holder of the
// exported lists that frees a node with free() stays correct, and nodes may
// be taken on one thread and given back on another. A thread's kept nodes are
// freed when the thread ends.
#pragma once

#include <cstdint>

#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo::detail {

struct NodePair {
    ContextNode* key;
    ContextNode* value;
};

// The nodes the calling thread keeps, each list linked through `next`.
// Plain data so that the hot path reads it without a guard.
struct KeptNodes {
    ContextNode* keys;
    ContextNode* values;
    bool ownerArmed;
};
extern constinit thread_local KeptNodes tKeptNodes;

// takeNodePair when the thread keeps no node of one kind or both.
NodePair takeFreshNodePair() noexcept;

// Two nodes for the caller to overwrite in full (their bytes are
// unspecified), or two nulls when memory is out. Inline, as a decoder takes a
// pair for every value.
inline NodePair takeNodePair() noexcept {
    KeptNodes& kept = tKeptNodes;
    ContextNode* const key = kept.keys;
    ContextNode* const value = kept.values;
    if (key == nullptr || value == nullptr) return takeFreshNodePair();
    kept.keys = key->next;
    kept.values = value->next;
    return {key, value};
}

// Called by a decoder before it fills a context with up to `pairs` pairs.
// When that many may be large and the thread keeps the nodes of large
// contexts from before, their memory is asked to be backed by huge pages
// (once: nodes are reused as they are).
void adviseKeptNodes(std::uint64_t pairs) noexcept;

// Keeps every node of a context's key list and value list. A tail is the last
// node of its list when the caller knows it (then no node is visited), or null
// to have the list walked. Null heads are ignored.
void giveBackLists(ContextNode* keyHead, ContextNode* keyTail, ContextNode* valueHead, ContextNode* valueTail) noexcept;

}  // namespace nandinfo::detail
