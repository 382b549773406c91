// What every parser context must look like after a parse, whatever the
// buffer: two lists of the same length, tails that are the last nodes, texts
// that end inside their nodes, value texts that are the values in decimal.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fuzz/fuzz_check.hpp"
#include "nandinfo/parsers/parser_context.hpp"
#include "pv/value.hpp"

namespace fuzz {

inline std::string_view nodeText(const nandinfo::ContextNode& node) {
    const void* zero = std::memchr(node.text, '\0', sizeof node.text);
    FUZZ_CHECK(zero != nullptr);
    return {node.text, static_cast<std::size_t>(static_cast<const char*>(zero) - node.text)};
}

// Checks the lists of any context record and returns their length.
template <typename Context> std::size_t checkContextLists(const Context& cxt) {
    FUZZ_CHECK((cxt.keyHead == nullptr) == (cxt.keyTail == nullptr));
    FUZZ_CHECK((cxt.valueHead == nullptr) == (cxt.valueTail == nullptr));
    std::size_t pairs = 0;
    const nandinfo::ContextNode* key = cxt.keyHead;
    const nandinfo::ContextNode* value = cxt.valueHead;
    const nandinfo::ContextNode* lastKey = nullptr;
    const nandinfo::ContextNode* lastValue = nullptr;
    while (key != nullptr && value != nullptr) {
        FUZZ_CHECK(key->value == 0);
        nodeText(*key);
        char digits[24];
        const auto printed = std::to_chars(digits, digits + sizeof digits, value->value);
        FUZZ_CHECK(nodeText(*value) == std::string_view(digits, static_cast<std::size_t>(printed.ptr - digits)));
        lastKey = key;
        lastValue = value;
        key = key->next;
        value = value->next;
        ++pairs;
    }
    FUZZ_CHECK(key == nullptr && value == nullptr);
    FUZZ_CHECK(cxt.keyTail == lastKey && cxt.valueTail == lastValue);
    return pairs;
}

// The dictionary made from a generic context holds every key once, with the
// value of its last pair, as an unsigned 64-bit number.
inline void checkContextDictionary(const nandinfo::GenericParserContext& cxt, const pv::Value& dictionary) {
    std::unordered_map<std::string, std::uint64_t> last;
    for (auto *k = cxt.keyHead, *v = cxt.valueHead; k != nullptr && v != nullptr; k = k->next, v = v->next)
        last[std::string(nodeText(*k))] = v->value;
    FUZZ_CHECK(dictionary.isDictionary());
    FUZZ_CHECK(dictionary.count() == last.size());
    for (const auto& [key, value] : last) {
        const pv::Value entry = dictionary.get(key);
        FUZZ_CHECK(entry.isNumber() && entry.numberType() == pv::NumberType::u64 && entry.asU64() == value);
    }
}

}  // namespace fuzz
