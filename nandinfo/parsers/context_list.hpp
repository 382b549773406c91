// The list operations that the generic and the legacy context share. Both
// begin with the same four list fields; these templates work on any record
// that has them, so neither context is reinterpreted as the other.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <span>

#include "nandinfo/parsers/context_node_pool.hpp"
#include "platform/wire.hpp"
#include "pv/short_copy.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo::detail {

// Texts are written as a 99-byte-limited print would write them: at most 98
// characters and a terminating zero.
inline constexpr std::size_t kNodeTextLimit = 99;
inline constexpr std::size_t kNodeTextMax = kNodeTextLimit - 1;

// Zeros a node's text in a few wide stores from a register. A memset of it
// becomes a string instruction, and a copy of a zero array makes the compiler
// build the array on the stack first for every node.
inline void zeroText(ContextNode& node) noexcept {
    static_assert(sizeof(node.text) == 100);
    using Wide = char __attribute__((vector_size(16)));
    const Wide zero = {};
    for (std::size_t at = 0; at < 96; at += 16) std::memcpy(node.text + at, &zero, 16);
    const std::uint32_t tail = 0;
    std::memcpy(node.text + 96, &tail, 4);
}

// Where the first zero byte of a word read from memory lies on a
// little-endian machine: 0 to 7, or 8 when the word has none.
inline std::size_t firstZeroByte(std::uint64_t word) noexcept {
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The lowest byte flagged is the first zero byte (flags above a zero byte
    // can be false, below one never).
    const std::uint64_t zeros = (word - kLow) & ~word & kHigh;
    return zeros == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}

// Length of a node's text: the bytes before its first zero, at most the whole
// text when a node filled elsewhere has none. Eight bytes a step, in place of
// a call to strnlen that costs more than the scan of a short name.
inline std::size_t textLength(const ContextNode& node) noexcept {
    static_assert(sizeof(node.text) == 100);
    if constexpr (std::endian::native == std::endian::little) {
        for (std::size_t at = 0; at < 96; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, node.text + at, 8);
            const std::size_t zero = firstZeroByte(word);
            if (zero < 8) return at + zero;
        }
        for (std::size_t at = 96; at < sizeof(node.text); ++at)
            if (node.text[at] == 0) return at;
        return sizeof(node.text);
    } else {
        return strnlen(node.text, sizeof(node.text));
    }
}

// Writes a whole node: `first` followed by `second` as its text, cut to 98
// characters, then zeros to the end of the text, the value, and no next
// node. Every byte is written, so a node that held an earlier pair shows
// nothing of it.
inline void fillNode(ContextNode& node, std::string_view first, std::string_view second, std::uint64_t value) noexcept {
    zeroText(node);
    const std::size_t a = std::min(first.size(), kNodeTextMax);
    pv::copyShort(node.text, first.data(), a);
    const std::size_t b = std::min(second.size(), kNodeTextMax - a);
    pv::copyShort(node.text + a, second.data(), b);
    node.value = value;
    node.next = nullptr;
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

// The same as fillNode with the decimal text of `index` as `second`, the
// digits written straight into the node: formatting them elsewhere and
// copying them in reads back bytes just stored one at a time, which stalls.
inline void fillIndexedNode(ContextNode& node, std::string_view first, std::uint32_t index) noexcept {
    const std::size_t a = std::min(first.size(), kNodeTextMax);
    // Ten digits at most; a name too long for them is cut as fillNode cuts it.
    if (a + 10 > kNodeTextMax) {
        fillNode(node, first, decimal(index).view(), 0);
        return;
    }
    zeroText(node);
    pv::copyShort(node.text, first.data(), a);
    std::to_chars(node.text + a, node.text + kNodeTextMax, index);
    node.value = 0;
    node.next = nullptr;
}

// A value node: the decimal text of `value` (20 digits at most, so it always
// fits), written in place, and the value.
inline void fillValueNode(ContextNode& node, std::uint64_t value) noexcept {
    zeroText(node);
    std::to_chars(node.text, node.text + kNodeTextMax, value);
    node.value = value;
    node.next = nullptr;
}

template <typename Context> void linkPair(Context& cxt, ContextNode* keyNode, ContextNode* valueNode) noexcept {
    if (cxt.keyTail != nullptr && cxt.valueTail != nullptr) {
        cxt.keyTail->next = keyNode;
        cxt.valueTail->next = valueNode;
    } else {
        cxt.keyHead = keyNode;
        cxt.valueHead = valueNode;
    }
    cxt.keyTail = keyNode;
    cxt.valueTail = valueNode;
}

// Appends one key/value pair; true when both nodes were allocated. The
// context is unchanged when either allocation fails.
template <typename Context>
bool appendPair(Context& cxt, std::string_view prefix, std::string_view name, std::uint64_t value) noexcept {
    const NodePair nodes = takeNodePair();
    if (nodes.key == nullptr) return false;
    fillNode(*nodes.key, prefix, name, 0);
    fillValueNode(*nodes.value, value);
    linkPair(cxt, nodes.key, nodes.value);
    return true;
}

// Appends the pair of a run element: `name` followed by the decimal index.
template <typename Context>
bool appendIndexedPair(Context& cxt, std::string_view name, std::uint32_t index, std::uint64_t value) noexcept {
    const NodePair nodes = takeNodePair();
    if (nodes.key == nullptr) return false;
    fillIndexedNode(*nodes.key, name, index);
    fillValueNode(*nodes.value, value);
    linkPair(cxt, nodes.key, nodes.value);
    return true;
}

// Appends `count` elements of `elementSize` bytes lying back to back in
// `elements`: one element under the name alone, more under the name followed
// by the decimal index from 0. False when any element could not be appended
// (pairs appended before stay) or an element is wider than 8 bytes (nothing is
// appended then). The index counts in 32 bits, so any count ends.
template <std::uint32_t ElementSize, typename Context> bool appendElements(Context& cxt, std::string_view name,
                                                                           std::span<const std::uint8_t> elements,
                                                                           std::uint32_t count) noexcept {
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = std::uint64_t{i} * ElementSize;
        all = appendIndexedPair(cxt, name, i, platform::wire::loadLE(elements, offset, ElementSize)) && all;
    }
    return all;
}

template <typename Context> bool appendRun(Context& cxt, std::string_view name, std::span<const std::uint8_t> elements,
                                           std::uint32_t elementSize, std::uint32_t count) noexcept {
    if (elementSize == 0 || count == 0) return true;
    if (elementSize > sizeof(std::uint64_t)) return false;
    if (count == 1) return appendPair(cxt, {}, name, platform::wire::loadLE(elements, 0, elementSize));
    // The decoders' element sizes get loops of their own, where each load
    // has a fixed width.
    if (elementSize == 8) return appendElements<8>(cxt, name, elements, count);
    if (elementSize == 4) return appendElements<4>(cxt, name, elements, count);
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = std::uint64_t{i} * elementSize;
        all = appendIndexedPair(cxt, name, i, platform::wire::loadLE(elements, offset, elementSize)) && all;
    }
    return all;
}

template <typename Context> void releaseLists(Context& cxt) noexcept {
    // The tails are the lists' last nodes, so both lists go back whole
    // without visiting a node.
    giveBackLists(cxt.keyHead, cxt.keyTail, cxt.valueHead, cxt.valueTail);
    cxt.keyHead = nullptr;
    cxt.keyTail = nullptr;
    cxt.valueHead = nullptr;
    cxt.valueTail = nullptr;
}

}  // namespace nandinfo::detail
