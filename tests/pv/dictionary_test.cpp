#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pv/value.hpp"

namespace {

using pv::Value;

std::vector<std::string> keysOf(const Value& d) { return d.keys(); }

TEST(Dictionary, KeepsInsertionOrderThroughReplaceAndRemove) {
    Value d = pv::Dictionary();
    d.set("a", pv::I32(1));
    d.set("b", pv::I32(2));
    d.set("c", pv::I32(3));
    d.set("b", pv::String("two"));  // keeps its place
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(d.get("b"), pv::String("two"));

    d.remove("b");
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(d.contains("b"));
    EXPECT_TRUE(d.get("b").isNone());

    d.set("b", pv::I32(4));  // back, but now last
    d.set("a", Value());     // storing none removes
    d.set("zz", Value());    // and is a no-op for an absent key
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(d.count(), 2u);

    d.set("n", pv::Null());  // the null value is a value
    EXPECT_TRUE(d.contains("n"));
    EXPECT_TRUE(d.get("n").isNull());

    ASSERT_EQ(d.entries().size(), 3u);
    EXPECT_EQ(d.entries()[1].first, "b");
    EXPECT_EQ(d.entries()[1].second, pv::I32(4));
}

TEST(Dictionary, FactoryDropsNoneAndLaterDuplicateWins) {
    Value d = pv::Dictionary({{"x", pv::I32(1)}, {"gone", Value()}, {"y", pv::I32(2)}, {"x", pv::I32(3)}});
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(d.get("x"), pv::I32(3));
    EXPECT_EQ(pv::Dictionary().count(), 0u);
    EXPECT_TRUE(pv::Dictionary().entries().empty());
}

TEST(Dictionary, EmbeddedNulAndEmptyKeysAreDistinct) {
    Value d = pv::Dictionary();
    d.set("", pv::I32(0));
    d.set(std::string_view("a\0b", 3), pv::I32(1));
    d.set("a", pv::I32(2));
    EXPECT_EQ(d.get(""), pv::I32(0));
    EXPECT_EQ(d.get(std::string_view("a\0b", 3)), pv::I32(1));
    EXPECT_EQ(d.get("a"), pv::I32(2));
    EXPECT_EQ(d.count(), 3u);
}

// Large dictionaries must stay fast: a linear scan per key would take minutes
// here, so the generous time bound only catches that kind of fault.
TEST(Dictionary, HundredsOfThousandsOfKeys) {
    constexpr int n = 200000;
    const auto start = std::chrono::steady_clock::now();
    Value d = pv::Dictionary();
    for (int i = 0; i < n; ++i) d.set("key" + std::to_string(i), pv::I32(i));
    for (int i = 0; i < n; i += 2) d.remove("key" + std::to_string(i));
    for (int i = 0; i < n; i += 4) d.set("key" + std::to_string(i), pv::I32(-i));     // re-added at the end
    for (int i = 1; i < n; i += 2) d.set("key" + std::to_string(i), pv::I32(i + 1));  // replaced in place

    ASSERT_EQ(d.count(), static_cast<std::size_t>(n / 2 + n / 4));
    for (int i = 0; i < n; ++i) {
        const Value v = d.get("key" + std::to_string(i));
        if (i % 4 == 0)
            ASSERT_EQ(v, pv::I32(-i)) << i;
        else if (i % 2 == 0)
            ASSERT_TRUE(v.isNone()) << i;
        else
            ASSERT_EQ(v, pv::I32(i + 1)) << i;
    }
    const auto& entries = d.entries();
    ASSERT_EQ(entries.size(), d.count());
    // Odd keys in their original order, then the re-added ones in theirs.
    for (std::size_t j = 0; j < static_cast<std::size_t>(n / 2); ++j) {
        ASSERT_EQ(entries[j].first, "key" + std::to_string(2 * j + 1));
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(n / 4); ++j) {
        ASSERT_EQ(entries[n / 2 + j].first, "key" + std::to_string(4 * j));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Reserving re-indexes what is there, holes of removed keys included, and must
// lose neither entries, order nor lookups; absurd counts and other kinds are
// left alone.
TEST(Dictionary, ReserveKeepsEntriesAndOrder) {
    Value d = pv::Dictionary();
    for (int i = 0; i < 40; ++i) d.set("k" + std::to_string(i), pv::I32(i));
    for (int i = 0; i < 40; i += 3) d.remove("k" + std::to_string(i));
    d.reserve(5000);
    for (int i = 40; i < 5000; ++i) d.set("k" + std::to_string(i), pv::I32(i));
    d.set("k1", pv::I32(-1));
    d.reserve(3);
    d.reserve(SIZE_MAX);

    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i)
        if (i >= 40 || i % 3 != 0) expected.push_back("k" + std::to_string(i));
    EXPECT_EQ(keysOf(d), expected);
    EXPECT_EQ(d.get("k1"), pv::I32(-1));
    EXPECT_EQ(d.get("k4999"), pv::I32(4999));
    EXPECT_TRUE(d.get("k3").isNone());

    Value a = pv::Array();
    a.append(pv::I32(1));
    a.reserve(10);
    EXPECT_EQ(a.count(), 1u);
    pv::String("x").reserve(10);
    Value().reserve(10);
}

// setU64 is set() of a U64 in one call: a new key last, a present one replaced
// in its place, a removed one back at the end; nothing on other kinds.
TEST(Dictionary, SetU64StoresAsSetOfU64) {
    Value d = pv::Dictionary();
    Value same = pv::Dictionary();
    const pv::HashedKey hashed(pv::Key("hashed_counter_with_a_name_longer_than_16"));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            const std::string key = "k" + std::to_string(i);
            d.setU64(key, UINT64_MAX - i - round);
            same.set(key, pv::U64(UINT64_MAX - i - round));
        }
        d.setU64(hashed, 7 + round);
        same.set(hashed.key(), pv::U64(7 + round));
    }
    d.remove("k3");
    same.remove("k3");
    d.setU64("k3", 3);
    same.set("k3", pv::U64(3));
    EXPECT_EQ(d, same);
    EXPECT_EQ(keysOf(d), keysOf(same));
    EXPECT_EQ(d.get("k99").numberType(), pv::NumberType::u64);
    EXPECT_EQ(d.get(hashed.key()), pv::U64(8));

    Value a = pv::Array();
    a.setU64("k", 1);
    a.setU64(hashed, 1);
    EXPECT_EQ(a.count(), 0u);
}

// A dictionary of scalars and inline keys skips destroying its entries one by
// one; owned text or shared objects that come in later, by any path, must
// still be released (the sanitizer build's leak check sees a miss).
TEST(Dictionary, OwnedKeysAndValuesAmongScalarsAreReleased) {
    const std::string longKey(80, 'k');
    const Value shared = pv::String("shared by two handles");
    for (int way = 0; way < 4; ++way) {
        Value d = pv::Dictionary();
        for (int i = 0; i < 50; ++i) d.setU64("c" + std::to_string(i), static_cast<std::uint64_t>(i));
        switch (way) {
            case 0: d.set("c7", pv::String("a replacement that owns its text")); break;
            case 1: d.setU64(longKey, 1); break;
            case 2: d.set("array", pv::Array({shared, pv::Data(std::vector<std::uint8_t>(100, 1))})); break;
            default: d.set(pv::Key(longKey), shared); break;
        }
        Value moved = std::move(d);  // the store changes hands with what it owns
        EXPECT_EQ(moved.count(), way == 0 ? 50u : 51u);
    }
    EXPECT_EQ(shared.str(), "shared by two handles");
}

}  // namespace
