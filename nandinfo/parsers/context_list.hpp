// The list operations that the generic and the legacy context share. Both
// begin with the same four list fields; these templates work on any record
// that has them, so neither context is reinterpreted as the other.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <span>

#include "nandinfo/parsers/le_load.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo::detail {

// Texts are written as a 99-byte-limited print would write them: at most 98
// characters and a terminating zero.
inline constexpr std::size_t kNodeTextLimit = 99;
inline constexpr std::size_t kNodeTextMax = kNodeTextLimit - 1;

// The exported shape is a C linked list that any holder frees node by node,
// so nodes come from the C heap, zero-filled.
inline ContextNode* allocateNode() noexcept {
    return static_cast<ContextNode*>(std::calloc(1, sizeof(ContextNode)));
}

inline void freeNode(ContextNode* node) noexcept { std::free(node); }

// Writes `first` followed by `second` into a node's text, cut to 98 characters.
inline void writeNodeText(ContextNode& node, std::string_view first, std::string_view second) noexcept {
    // An empty view may carry a null pointer, which memcpy must never see.
    const std::size_t a = std::min(first.size(), kNodeTextMax);
    if (a != 0) std::memcpy(node.text, first.data(), a);
    const std::size_t b = std::min(second.size(), kNodeTextMax - a);
    if (b != 0) std::memcpy(node.text + a, second.data(), b);
    node.text[a + b] = '\0';
    node.text[sizeof(node.text) - 1] = '\0';
}

// Decimal text of an unsigned value; 20 digits at most, so the buffer of a
// caller never needs more than 21 bytes.
struct DecimalText {
    char digits[24];
    std::size_t size;
    std::string_view view() const noexcept { return {digits, size}; }
};

inline DecimalText decimal(std::uint64_t value) noexcept {
    DecimalText out{};
    const auto result = std::to_chars(out.digits, out.digits + sizeof(out.digits), value);
    out.size = static_cast<std::size_t>(result.ptr - out.digits);
    return out;
}

// Appends one key/value pair; true when both nodes were allocated. The
// context is unchanged when either allocation fails.
template <typename Context>
bool appendPair(Context& cxt, std::string_view prefix, std::string_view name, std::uint64_t value) noexcept {
    ContextNode* valueNode = allocateNode();
    ContextNode* keyNode = allocateNode();
    if (valueNode == nullptr || keyNode == nullptr) {
        freeNode(valueNode);
        freeNode(keyNode);
        return false;
    }
    if (cxt.keyTail != nullptr && cxt.valueTail != nullptr) {
        cxt.keyTail->next = keyNode;
        cxt.valueTail->next = valueNode;
    } else {
        cxt.keyHead = keyNode;
        cxt.valueHead = valueNode;
    }
    cxt.keyTail = keyNode;
    cxt.valueTail = valueNode;

    writeNodeText(*keyNode, prefix, name);
    writeNodeText(*valueNode, decimal(value).view(), {});
    valueNode->value = value;
    return true;
}

// Appends `count` elements of `elementSize` bytes lying back to back in
// `elements`: one element under the name alone, more under the name followed
// by the decimal index from 0. False when any element could not be appended
// (pairs appended before stay) or an element is wider than 8 bytes (nothing is
// appended then). The index counts in 32 bits, so any count ends.
template <typename Context>
bool appendRun(Context& cxt, std::string_view name, std::span<const std::uint8_t> elements,
               std::uint32_t elementSize, std::uint32_t count) noexcept {
    if (elementSize == 0 || count == 0) return true;
    if (elementSize > sizeof(std::uint64_t)) return false;
    if (count == 1) return appendPair(cxt, {}, name, loadLE(elements, 0, elementSize));
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = std::uint64_t{i} * elementSize;
        all = appendPair(cxt, name, decimal(i).view(), loadLE(elements, offset, elementSize)) && all;
    }
    return all;
}

inline void freeList(ContextNode* node) noexcept {
    while (node != nullptr) {
        ContextNode* next = node->next;
        freeNode(node);
        node = next;
    }
}

template <typename Context>
void releaseLists(Context& cxt) noexcept {
    freeList(cxt.keyHead);
    freeList(cxt.valueHead);
    cxt.keyHead = nullptr;
    cxt.keyTail = nullptr;
    cxt.valueHead = nullptr;
    cxt.valueTail = nullptr;
}

}  // namespace nandinfo::detail
