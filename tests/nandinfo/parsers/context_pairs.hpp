// Reading a parser context back in tests: the pairs in list order, with the
// list invariants checked on the way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "nandinfo/parsers/legacy_context.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo::test {

using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;

// The pairs of any record with the four list fields. Fails the test when the
// lists differ in length, a value text is not the value in decimal, a text is
// not terminated within its node, or the tails are not the last nodes.
template <typename Context> Pairs pairsOf(const Context& cxt) {
    Pairs pairs;
    const ContextNode* key = cxt.keyHead;
    const ContextNode* value = cxt.valueHead;
    const ContextNode* lastKey = nullptr;
    const ContextNode* lastValue = nullptr;
    while (key != nullptr && value != nullptr) {
        EXPECT_EQ(key->text[sizeof(key->text) - 1], '\0');
        EXPECT_EQ(std::string(value->text, strnlen(value->text, sizeof(value->text))), std::to_string(value->value));
        pairs.emplace_back(std::string(key->text, strnlen(key->text, sizeof(key->text))), value->value);
        lastKey = key;
        lastValue = value;
        key = key->next;
        value = value->next;
    }
    EXPECT_EQ(key, nullptr) << "key list longer than value list";
    EXPECT_EQ(value, nullptr) << "value list longer than key list";
    EXPECT_EQ(cxt.keyTail, lastKey);
    EXPECT_EQ(cxt.valueTail, lastValue);
    return pairs;
}

// Keys `prefix` followed by 0 .. count - 1.
inline std::vector<std::string> indexedKeys(const std::string& prefix, unsigned count) {
    std::vector<std::string> keys;
    for (unsigned i = 0; i < count; ++i) keys.push_back(prefix + std::to_string(i));
    return keys;
}

template <typename Context> std::vector<std::string> keysOf(const Context& cxt) {
    std::vector<std::string> keys;
    for (auto& pair : pairsOf(cxt)) keys.push_back(std::move(pair.first));
    return keys;
}

// Contexts that release themselves, so a failing test leaks nothing either.
struct ScopedGenericContext : GenericParserContext {
    ScopedGenericContext() : GenericParserContext{} {}
    ScopedGenericContext(const ScopedGenericContext&) = delete;
    ScopedGenericContext& operator=(const ScopedGenericContext&) = delete;
    ~ScopedGenericContext() { ReleaseGenericParserCxt(this); }
};

struct ScopedLegacyContext : LegacyStatsContext {
    ScopedLegacyContext() : LegacyStatsContext{} {}
    ScopedLegacyContext(const ScopedLegacyContext&) = delete;
    ScopedLegacyContext& operator=(const ScopedLegacyContext&) = delete;
    ~ScopedLegacyContext() { ASPReleaseContext(this); }
};

}  // namespace nandinfo::test
