// The generic key/value parser context: two parallel singly linked lists, one
// of key names and one of values, that the FTL and MSP parsers append named
// 64-bit counters to in buffer order. The shape is the exported C layout that
// exporter rows and gatherers share, so the nodes stay plain records; callers
// empty a context with ReleaseGenericParserCxt.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

struct ContextNode {
    // Key node: the key name. Value node: the value in unsigned decimal.
    // At most 98 characters, always zero-terminated.
    char text[100];
    // Value node: the value. Key node: 0.
    std::uint64_t value;
    ContextNode* next;
};

// Provided zero-filled by the caller, who owns its storage. Both lists always
// have the same length; the n-th key belongs to the n-th value.
struct GenericParserContext {
    ContextNode* keyHead;
    ContextNode* keyTail;
    ContextNode* valueHead;
    ContextNode* valueTail;
};

// Appends the key prefix + name with the value. 1 when appended, 0 otherwise
// (null context or no memory; the context is then unchanged).
int AddSingleValueToGenericContext(GenericParserContext* cxt, const char* prefix, const char* name,
                                   std::uint64_t value);

// Appends `count` little-endian unsigned elements of `elementSize` bytes each,
// lying back to back at `elements`. One element goes under the name alone;
// two or more under the name followed by the decimal index from 0. 1 when
// every element was appended (or there was nothing to append), 0 otherwise;
// pairs appended before a failure stay.
int AddMultipleFieldsToGenericContext(GenericParserContext* cxt, const char* name, const void* elements,
                                      std::uint32_t elementSize, std::uint32_t count);

// Frees every node and nulls the four pointers; a null context is ignored.
// The context's own storage stays with the caller.
void ReleaseGenericParserCxt(GenericParserContext* cxt);

// Answers whether a key is to be kept; an empty filter keeps every key.
using KeyFilter = std::function<bool(std::string_view key)>;

// A new dictionary mapping each key to its value as an unsigned 64-bit number;
// a later pair with the same key replaces an earlier one, and keys keep the
// order of their first pair. The filter is asked once per distinct key.
pv::Value CreateDictFromCxt(const GenericParserContext* cxt, const KeyFilter& filter = {});
// The same, with room made beforehand for `expectedPairs` keys: the count the
// parser returned, so that the dictionary is built without regrowing.
pv::Value CreateDictFromCxt(const GenericParserContext* cxt, const KeyFilter& filter, std::size_t expectedPairs);

}  // namespace nandinfo
