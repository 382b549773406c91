/*
 * Exercises the generic context: two parallel linked lists, one of key nodes and one of value
 * nodes, in which the nodes at the same position form a pair. The Add functions append pairs,
 * CreateDictFromCxt folds them into a dictionary without changing the lists, and
 * ReleaseGenericParserCxt empties the context and makes its nodes available again. The later tests
 * stress what must not alter the result: reused nodes, long texts, many keys, large contexts and
 * nodes linked in an unusual order.
 */
#include "nandinfo/parsers/parser_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"

namespace nandinfo {
namespace {

using test::Pairs;
using test::pairsOf;
using test::ScopedGenericContext;

// The number sits in the value node twice, as an integer and as decimal text, while the key node's
// own value stays 0. UINT64_MAX shows that the text is formatted unsigned. A prefix is joined to
// the name without a separator.
TEST(ParserContext, SingleValueMakesOnePair) {
    ScopedGenericContext cxt;
    ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "", "version", 5), 1);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"version", 5}}));
    EXPECT_STREQ(cxt.valueHead->text, "5");
    EXPECT_EQ(cxt.keyHead->value, 0u);
    EXPECT_EQ(cxt.keyHead->next, nullptr);

    ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "per_", "boots", UINT64_MAX), 1);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"version", 5}, {"per_boots", UINT64_MAX}}));
    EXPECT_STREQ(cxt.valueTail->text, "18446744073709551615");
}

// The limit applies to prefix and name together: 60 characters of prefix leave room for 38 of the
// name, and a prefix of 98 leaves none. The last two bytes of the 100-byte text stay zero.
TEST(ParserContext, TextsAreCutTo98Characters) {
    struct Case {
        std::string prefix;
        std::string name;
        std::string expected;
    };
    const std::string a(120, 'a');
    const std::string b(60, 'b');
    const std::string c(60, 'c');
    const Case cases[] = {
        {"", a, std::string(98, 'a')},
        {b, c, b + std::string(38, 'c')},
        {std::string(98, 'b'), "tail", std::string(98, 'b')},
        {"", std::string(98, 'x'), std::string(98, 'x')},
        {"", std::string(97, 'x'), std::string(97, 'x')},
    };
    for (const Case& k : cases) {
        ScopedGenericContext cxt;
        ASSERT_EQ(AddSingleValueToGenericContext(&cxt, k.prefix.c_str(), k.name.c_str(), 1), 1);
        EXPECT_EQ(pairsOf(cxt), (Pairs{{k.expected, 1}})) << k.prefix << "+" << k.name;
        EXPECT_EQ(cxt.keyHead->text[98], '\0');
        EXPECT_EQ(cxt.keyHead->text[99], '\0');
    }
}

TEST(ParserContext, RunKeysAreCutTo98CharactersLikeOtherKeys) {
    // A run element's index is written into the node after the name; near
    // the limit the digits are cut exactly as a name and a suffix are.
    const std::vector<std::uint8_t> elements(8 * 12, 0);
    // Twelve elements give indexes of one and two digits, and the lengths lie on both sides of the
    // limit. At 97 characters there is room for one digit, so the elements 1, 10 and 11 end up
    // with the same key. From 98 on, no digit is left at all.
    for (const std::size_t length : {0, 1, 86, 87, 88, 89, 96, 97, 98, 120}) {
        const std::string name(length, 'r');
        ScopedGenericContext cxt;
        ASSERT_EQ(AddMultipleFieldsToGenericContext(&cxt, name.c_str(), elements.data(), 8, 12), 1);
        Pairs expected;
        for (int i = 0; i < 12; ++i) expected.push_back({(name + std::to_string(i)).substr(0, 98), 0});
        EXPECT_EQ(pairsOf(cxt), expected) << length;
        for (const ContextNode* node = cxt.keyHead; node != nullptr; node = node->next) {
            EXPECT_EQ(node->text[98], '\0');
            EXPECT_EQ(node->text[99], '\0');
        }
    }
}

TEST(ParserContext, RunsOfElements) {
    struct Case {
        const char* label;
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t elementSize;
        std::uint32_t count;
        int result;
        Pairs pairs;
    };
    const std::vector<std::uint8_t> eight{1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> zeros(32, 0);
    // Elements are read as unsigned little-endian numbers of 1 to 8 bytes. The three-byte case is
    // followed by 0xff, which would show in the value if the read were wider than the element. A
    // size of 9 fails with 0 and stores nothing, whereas a count or size of 0 succeeds and stores
    // nothing.
    const Case cases[] = {
        {"one element keeps the bare name", "ECBins_", eight, 8, 1, 1, {{"ECBins_", 1}}},
        {"16-bit little-endian", "w", {0x34, 0x12}, 2, 1, 1, {{"w", 4660}}},
        {"16-bit run", "w", {0x34, 0x12, 0xcd, 0xab}, 2, 2, 1, {{"w0", 0x1234}, {"w1", 0xabcd}}},
        {"odd width zero-extends", "t", {1, 2, 3, 0xff}, 3, 1, 1, {{"t", 0x030201}}},
        {"full width", "m", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 8, 1, 1, {{"m", UINT64_MAX}}},
        {"element size 9, one", "x", zeros, 9, 1, 0, {}},
        {"element size 9, three", "x", zeros, 9, 3, 0, {}},
        {"count 0", "x", zeros, 8, 0, 1, {}},
        {"element size 0", "x", zeros, 0, 3, 1, {}},
    };
    for (const Case& k : cases) {
        ScopedGenericContext cxt;
        EXPECT_EQ(AddMultipleFieldsToGenericContext(&cxt, k.name, k.bytes.data(), k.elementSize, k.count), k.result)
            << k.label;
        EXPECT_EQ(pairsOf(cxt), k.pairs) << k.label;
    }
}

TEST(ParserContext, HundredElementRunIsIndexedInOrder) {
    std::vector<std::uint64_t> values(100);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1000 + i;
    ScopedGenericContext cxt;
    ASSERT_EQ(AddMultipleFieldsToGenericContext(&cxt, "ECBins_", values.data(), 8, 100), 1);
    const Pairs pairs = pairsOf(cxt);
    ASSERT_EQ(pairs.size(), 100u);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(pairs[i], (std::pair<std::string, std::uint64_t>("ECBins_" + std::to_string(i), 1000 + i)));
}

// An index kept in 16 bits would wrap to 0 after 65535, so the pair at position 65536 is checked
// by name. One-byte elements keep the buffer small.
TEST(ParserContext, RunLongerThan16BitIndexEnds) {
    const std::vector<std::uint8_t> bytes(70000, 7);
    ScopedGenericContext cxt;
    ASSERT_EQ(AddMultipleFieldsToGenericContext(&cxt, "n", bytes.data(), 1, 70000), 1);
    const Pairs pairs = pairsOf(cxt);
    ASSERT_EQ(pairs.size(), 70000u);
    EXPECT_EQ(pairs[65536].first, "n65536");
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::uint64_t>("n69999", 7)));
}

TEST(ParserContext, NullArgumentsFailQuietly) {
    const std::uint64_t value = 1;
    EXPECT_EQ(AddSingleValueToGenericContext(nullptr, "", "x", 1), 0);
    EXPECT_EQ(AddMultipleFieldsToGenericContext(nullptr, "x", &value, 8, 1), 0);
    ScopedGenericContext cxt;
    EXPECT_EQ(AddMultipleFieldsToGenericContext(&cxt, "x", nullptr, 8, 2), 0);
    // A null prefix or name counts as empty text, so the pair is stored under the empty key. A
    // null context or null element data is refused with 0.
    EXPECT_EQ(AddSingleValueToGenericContext(&cxt, nullptr, nullptr, 3), 1);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"", 3}}));
    ReleaseGenericParserCxt(nullptr);
    EXPECT_EQ(CreateDictFromCxt(nullptr).count(), 0u);
}

// The second boots replaces the value but keeps the place of the first, so the order is that of
// first appearance.
TEST(ParserContext, DictionaryKeepsLastValueAsU64) {
    ScopedGenericContext cxt;
    AddSingleValueToGenericContext(&cxt, "", "boots", 1);
    AddSingleValueToGenericContext(&cxt, "", "version", 9);
    AddSingleValueToGenericContext(&cxt, "", "boots", 2);
    const pv::Value dict = CreateDictFromCxt(&cxt);
    ASSERT_TRUE(dict.isDictionary());
    EXPECT_EQ(dict.keys(), (std::vector<std::string>{"boots", "version"}));
    EXPECT_EQ(dict.get("boots"), pv::U64(2));
    EXPECT_EQ(dict.get("version"), pv::U64(9));
    // The context is left as it was.
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"boots", 1}, {"version", 9}, {"boots", 2}}));
}

TEST(ParserContext, FilterKeepsOnlyListedKeys) {
    ScopedGenericContext cxt;
    for (const char* name : {"boots", "version", "shutdowns"}) AddSingleValueToGenericContext(&cxt, "", name, 4);
    const pv::Value only = CreateDictFromCxt(&cxt, [](std::string_view key) { return key == "boots"; });
    EXPECT_EQ(only.keys(), (std::vector<std::string>{"boots"}));
    const pv::Value none = CreateDictFromCxt(&cxt, [](std::string_view key) { return key == "absent"; });
    EXPECT_EQ(none.count(), 0u);
}

// The same context is filled again without any new setup, so release has to reset the tail
// pointers as well; a stale tail would receive the next append.
TEST(ParserContext, ReleaseEmptiesAndAllowsReuse) {
    ScopedGenericContext cxt;
    EXPECT_EQ(CreateDictFromCxt(&cxt).count(), 0u);
    AddSingleValueToGenericContext(&cxt, "", "boots", 1);
    AddSingleValueToGenericContext(&cxt, "", "version", 2);
    ReleaseGenericParserCxt(&cxt);
    EXPECT_EQ(cxt.keyHead, nullptr);
    EXPECT_EQ(cxt.keyTail, nullptr);
    EXPECT_EQ(cxt.valueHead, nullptr);
    EXPECT_EQ(cxt.valueTail, nullptr);
    EXPECT_EQ(CreateDictFromCxt(&cxt).count(), 0u);

    AddSingleValueToGenericContext(&cxt, "", "uncleanBoots", 3);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"uncleanBoots", 3}}));
}

// Released nodes are handed out again; whatever an earlier pair left in them
// must not show through the next one.
TEST(ParserContext, ReusedNodesShowNothingOfEarlierPairs) {
    ScopedGenericContext cxt;
    const std::string longKey(98, 'k');
    ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "", longKey.c_str(), UINT64_MAX), 1);
    ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "", longKey.c_str(), UINT64_MAX - 1), 1);
    // Two pairs use four nodes, and these are the heads and tails of both lists, so the vector
    // holds all the nodes that go back on release.
    const std::vector<const ContextNode*> before{cxt.keyHead, cxt.keyTail, cxt.valueHead, cxt.valueTail};
    ReleaseGenericParserCxt(&cxt);

    ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "", "ab", 7), 1);
    EXPECT_NE(std::find(before.begin(), before.end(), cxt.keyHead), before.end()) << "released nodes not reused";
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"ab", 7}}));
    // The checks reach to the end of the 100-byte text: 98 bytes behind "ab" and 99 behind "7".
    // Remains of the 98-character key or the 20-digit number would show there even though the new
    // text is properly terminated.
    const std::string zeros(sizeof(cxt.keyHead->text) - 2, '\0');
    EXPECT_EQ(std::string(cxt.keyHead->text + 2, zeros.size()), zeros);
    EXPECT_EQ(std::string(cxt.valueHead->text + 1, zeros.size() + 1), zeros + '\0');
    EXPECT_EQ(cxt.keyHead->value, 0u);
    EXPECT_EQ(cxt.keyHead->next, nullptr);
    EXPECT_EQ(cxt.valueHead->next, nullptr);
}

// Three rounds add 9000 pairs under 3000 keys. Rounds are 10000 apart, so a value tells its round,
// and the last one must win: key 5 ends as 20005. The expected order is that of insertion and not
// alphabetical, where key_10 would come before key_2.
TEST(ParserContext, DictionaryFoldsRepeatedKeys) {
    constexpr int kKeys = 3000;
    ScopedGenericContext cxt;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kKeys; ++i)
            AddSingleValueToGenericContext(&cxt, "key_", std::to_string(i).c_str(), round * 10000 + i);

    const pv::Value all = CreateDictFromCxt(&cxt);
    ASSERT_EQ(all.count(), static_cast<std::size_t>(kKeys));
    const auto& entries = all.entries();
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(entries[i].first, "key_" + std::to_string(i));
        ASSERT_EQ(entries[i].second, pv::U64(20000 + i));
    }

    // The filter is asked once per distinct key, not once per pair, so a filter with state or cost
    // sees 3000 calls here.
    int asked = 0;
    const pv::Value even = CreateDictFromCxt(&cxt, [&](std::string_view key) {
        ++asked;
        return (key.back() - '0') % 2 == 0;
    });
    EXPECT_EQ(asked, kKeys);
    EXPECT_EQ(even.count(), static_cast<std::size_t>(kKeys / 2));
    EXPECT_EQ(even.get("key_2998"), pv::U64(22998));
    EXPECT_TRUE(even.get("key_2999").isNone());
}

// Nodes linked in by a holder of the exported layout rather than by the
// parsers: the key is the text before its first zero however the bytes after
// it look (bytes that a word-wise scan could take for a zero are put right
// after it), and all 100 bytes when the text has no zero at all.
TEST(ParserContext, DictionaryKeyEndsAtTheTextsFirstZero) {
    // The lengths surround multiples of 8 and the end of the text. For length 7 the zero is at
    // index 7, followed by 0x01 and 0x89. Length 100 leaves no zero, so reading must stop at the
    // array's end.
    for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 31u, 95u, 96u, 97u, 99u, 100u}) {
        SCOPED_TRACE(length);
        ScopedGenericContext cxt;
        auto* key = static_cast<ContextNode*>(std::calloc(1, sizeof(ContextNode)));
        auto* value = static_cast<ContextNode*>(std::calloc(1, sizeof(ContextNode)));
        ASSERT_TRUE(key != nullptr && value != nullptr);
        std::string expected;
        for (std::size_t i = 0; i < sizeof(key->text); ++i) {
            if (i < length) {
                key->text[i] = static_cast<char>('a' + i % 26);
                expected += key->text[i];
            } else if (i > length) {
                key->text[i] = static_cast<char>(i % 2 == 0 ? 0x01 : 0x80 + i);
            }
        }
        value->value = length;
        // With one node in a list, head and tail are the same pointer. The test does not free the
        // nodes itself once they are linked in.
        cxt.keyHead = cxt.keyTail = key;
        cxt.valueHead = cxt.valueTail = value;
        const pv::Value dict = CreateDictFromCxt(&cxt, {}, 1);
        EXPECT_EQ(dict.keys(), std::vector<std::string>{expected});
        EXPECT_EQ(dict.get(expected), pv::U64(length));
        const pv::Value kept = CreateDictFromCxt(&cxt, [](std::string_view) { return true; });
        EXPECT_EQ(kept.keys(), std::vector<std::string>{expected});
    }
}

// The parser's count is of pairs; a context of more distinct keys than the
// dictionary makes room for at first still gives every key, in order.
TEST(ParserContext, DictionaryOfManyDistinctKeysGrowsPastItsFirstRoom) {
    // The third argument is the number of pairs, 40000 here, which is twice the number of distinct
    // keys. The dictionary must report 20000, with the values of the second round.
    constexpr int kKeys = 20000;
    ScopedGenericContext cxt;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "counter_", std::to_string(i).c_str(), round * 100000 + i),
                      1);
    const pv::Value dict = CreateDictFromCxt(&cxt, {}, 2 * kKeys);
    ASSERT_EQ(dict.count(), static_cast<std::size_t>(kKeys));
    const auto& entries = dict.entries();
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(entries[i].first, "counter_" + std::to_string(i));
        ASSERT_EQ(entries[i].second, pv::U64(100000 + i));
    }
}

// Contexts far larger than the core's caches, decoded again and again: the
// second decode asks for the first one's nodes to be backed by huge pages,
// and the dictionaries are read with the nodes fetched ahead. Neither may
// change a pair.
TEST(ParserContext, LargeContextsKeepEveryPair) {
    constexpr std::uint32_t kBins = 54;  // ECBins, a run of 100
    constexpr std::uint64_t kRecords = 400;
    ScopedGenericContext cxt;
    for (std::uint64_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint64_t> words;
        Pairs expected;
        for (std::uint64_t r = 0; r < kRecords; ++r) {
            // A header word carries the key id in its low 32 bits and the element count in its
            // high 32 bits.
            words.push_back(kBins | (std::uint64_t{100} << 32));
            for (std::uint64_t i = 0; i < 100; ++i) {
                // Multiples of UINT64_MAX / 3 put bits in the upper bytes and give each round
                // different values, so pairs left over from an earlier round would be noticed.
                // Round 2 plus 39999 still fits in 64 bits.
                const std::uint64_t value = round * (UINT64_MAX / 3) + r * 100 + i;
                words.push_back(value);
                expected.emplace_back("ECBins_" + std::to_string(i), value);
            }
        }
        std::vector<std::uint8_t> buffer(words.size() * 8);
        for (std::size_t w = 0; w < words.size(); ++w)
            for (std::size_t b = 0; b < 8; ++b) buffer[w * 8 + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        const std::uint32_t count =
            ASPFTLParseBufferToCxt(&cxt, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        ASSERT_EQ(count, kRecords * 100);
        ASSERT_EQ(pairsOf(cxt), expected);
        const pv::Value dict = CreateDictFromCxt(&cxt, {}, count);
        ASSERT_EQ(dict.count(), 100u);
        const auto& entries = dict.entries();
        for (std::size_t i = 0; i < 100; ++i) {
            // The 400 records repeat the same 100 keys, so the dictionary must equal the last 100
            // pairs, those of the final record.
            ASSERT_EQ(entries[i].first, expected[expected.size() - 100 + i].first);
            ASSERT_EQ(entries[i].second, pv::U64(expected[expected.size() - 100 + i].second));
        }
        // Gives the nodes back before the next round; without this the new pairs would be appended
        // to the old ones and the comparison above would fail.
        ReleaseGenericParserCxt(&cxt);
    }
}

// Reading ahead guesses where the next nodes lie from the distance between
// two of them; nodes linked in any other order (here shuffled) give the same
// dictionary as the plain walk.
TEST(ParserContext, LargeDictionaryDoesNotDependOnWhereNodesLie) {
    constexpr int kPairs = 40000;
    ScopedGenericContext cxt;
    // 40000 pairs over 5000 names give eight values per name, so the result depends on the order
    // in which the walk meets them.
    for (int i = 0; i < kPairs; ++i)
        ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "c", std::to_string(i % 5000).c_str(), i), 1);
    std::vector<std::pair<ContextNode*, ContextNode*>> nodes;
    for (ContextNode *k = cxt.keyHead, *v = cxt.valueHead; k != nullptr; k = k->next, v = v->next)
        nodes.emplace_back(k, v);
    // A fixed seed makes the shuffle the same on each run. The index comes from the upper bits
    // because the low bits of such a generator repeat with short periods.
    std::uint64_t seed = 7;
    for (std::size_t i = nodes.size() - 1; i > 0; --i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(nodes[i], nodes[(seed >> 33) % (i + 1)]);
    }
    // Key and value nodes are relinked in the same order, since a pair is defined by equal
    // positions in the two lists. The last nodes need a null next, or the walk would follow an old
    // link into a loop.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        nodes[i].first->next = nodes[i + 1].first;
        nodes[i].second->next = nodes[i + 1].second;
    }
    nodes.back().first->next = nullptr;
    nodes.back().second->next = nullptr;
    cxt.keyHead = nodes.front().first;
    cxt.valueHead = nodes.front().second;
    cxt.keyTail = nodes.back().first;
    cxt.valueTail = nodes.back().second;

    // Without a count the dictionary comes from the plain walk and serves as the reference. The
    // keys are also compared on their own, which checks their order.
    const pv::Value plain = CreateDictFromCxt(&cxt);
    const pv::Value ahead = CreateDictFromCxt(&cxt, {}, kPairs);
    ASSERT_EQ(plain.count(), 5000u);
    EXPECT_EQ(ahead.keys(), plain.keys());
    EXPECT_EQ(ahead, plain);
}

}  // namespace
}  // namespace nandinfo
