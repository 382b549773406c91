#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pv/detail/block_cache.hpp"
#include "pv/key.hpp"
#include "pv/value.hpp"

namespace {

TEST(Key, StoresShortLongAndReferredTextAlike) {
    const std::string longText(200, 'k');
    static const std::string kStaticLong(90, 's');
    struct Case {
        pv::Key key;
        std::string text;
        bool inlined;
    };
    const Case cases[] = {
        {pv::Key(""), "", true},
        {pv::Key("hostWrites"), "hostWrites", true},
        {pv::Key(std::string(pv::Key::kInlineCapacity, 'x')), std::string(pv::Key::kInlineCapacity, 'x'), true},
        {pv::Key(std::string(pv::Key::kInlineCapacity + 1, 'y')), std::string(pv::Key::kInlineCapacity + 1, 'y'),
         false},
        {pv::Key(longText), longText, false},
        {pv::Key::referring("ECBins_"), "ECBins_", true},
        {pv::Key::referring(kStaticLong), kStaticLong, false},
        {pv::Key(std::string_view("a\0b", 3)), std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.view(), c.text);
        EXPECT_EQ(c.key.isInline(), c.inlined) << c.text;
        // Copies and moves keep the text whatever the storage.
        pv::Key copy = c.key;
        EXPECT_EQ(copy, c.key);
        pv::Key moved = std::move(copy);
        EXPECT_EQ(moved.view(), c.text);
        copy = moved;
        moved = pv::Key("other");
        EXPECT_EQ(copy.view(), c.text);
    }
    // A referred key points at the text itself; an owned one at a copy.
    EXPECT_EQ(pv::Key::referring(kStaticLong).data(), kStaticLong.data());
    EXPECT_NE(pv::Key(longText).data(), longText.data());
}

TEST(Key, HashSpreadsSimilarKeysOverLowBits) {
    // Keys as the decoders make them: a shared prefix and a running index.
    // Their hashes' low bits pick the slot, so over 2^12 slots the busiest
    // one must stay close to the average of 16 keys per slot.
    constexpr std::size_t kSlots = 1 << 12;
    constexpr std::size_t kKeys = kSlots * 16;
    for (const std::string prefix : {"ECBins_", "com.zorva.NANDInfo.BandsMaxTempHisto", ""}) {
        std::vector<std::uint32_t> load(kSlots, 0);
        for (std::size_t i = 0; i < kKeys; ++i) ++load[pv::hashKey(prefix + std::to_string(i)) & (kSlots - 1)];
        std::uint32_t busiest = 0;
        std::size_t empty = 0;
        for (const std::uint32_t n : load) {
            busiest = std::max(busiest, n);
            empty += n == 0 ? 1 : 0;
        }
        EXPECT_LE(busiest, 40u) << prefix;  // a Poisson(16) maximum over 4096 slots is about 32
        EXPECT_EQ(empty, 0u) << prefix;
    }
    // Every byte of a key of any length reaches the hash, the low 32 bits
    // the index keeps included; and the length counts.
    for (std::size_t length = 1; length <= 64; ++length) {
        const std::string base(length, 'k');
        const std::uint32_t baseHash = static_cast<std::uint32_t>(pv::hashKey(base));
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = 'j';
            EXPECT_NE(static_cast<std::uint32_t>(pv::hashKey(changed)), baseHash) << length << " at " << at;
        }
        EXPECT_NE(pv::hashKey(base), pv::hashKey(base + std::string(1, '\0'))) << length;
    }
    EXPECT_NE(pv::hashKey(std::string_view("a\0", 2)), pv::hashKey("a"));
}

TEST(Dictionary, EntriesAreOneCacheLineAndASpan) {
    static_assert(sizeof(pv::Entry) <= 64);
    const pv::Value d = pv::Dictionary({{"a", pv::I32(1)}, {"b", pv::String("two")}});
    const std::span<const pv::Entry> entries = d.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "a");
    EXPECT_EQ(entries[1].second, pv::String("two"));
}

TEST(Dictionary, SetKeyWithReferredKeyAndLongKeys) {
    static const std::string kName(60, 'n');
    pv::Value d = pv::Dictionary();
    d.setKey(pv::Key::referring(kName), pv::U64(1));
    d.set(kName, pv::U64(2));  // the same key, however it was made
    d.setKey(pv::Key("short"), pv::U64(3));
    ASSERT_EQ(d.count(), 2u);
    EXPECT_EQ(d.get(kName), pv::U64(2));
    EXPECT_EQ(d.entries()[0].first.data(), kName.data());
    d.setKey(pv::Key("short"), pv::Value());  // none removes, as with set()
    EXPECT_FALSE(d.contains("short"));
}

TEST(Dictionary, HashedKeysStoreAsTheirText) {
    const pv::HashedKey shortKey(pv::Key("ECBins_7"));
    const pv::HashedKey longKey(pv::Key(std::string(60, 'h')));
    EXPECT_EQ(shortKey.hash(), pv::hashKey("ECBins_7"));
    pv::Value d = pv::Dictionary();
    d.set("first", pv::U64(0));
    d.set("ECBins_7", pv::U64(1));
    d.setKey(shortKey, pv::U64(2));  // the same key: replaced in its place
    d.setKey(longKey, pv::U64(3));
    d.set(std::string(60, 'h'), pv::U64(4));
    ASSERT_EQ(d.count(), 3u);
    EXPECT_EQ(d.entries()[1].first, "ECBins_7");
    EXPECT_EQ(d.get("ECBins_7"), pv::U64(2));
    EXPECT_EQ(d.get(std::string(60, 'h')), pv::U64(4));
    d.setKey(shortKey, pv::Value());  // none removes, as for any key
    EXPECT_FALSE(d.contains("ECBins_7"));
    // The key was copied in; the hashed one is still whole.
    EXPECT_EQ(longKey.key().view(), std::string(60, 'h'));
}

TEST(Dictionary, GrowsThroughRemovalsWithoutLosingKeys) {
    // Removals leave holes that growth compacts away; every key that stays
    // must still be found, and in order.
    pv::Value d = pv::Dictionary();
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string key = "k" + std::to_string(i);
        d.set(key, pv::I32(i));
        if (i % 3 == 0) {
            d.remove("k" + std::to_string(i / 2));
        }
    }
    for (int i = 0; i < 5000; ++i) {
        const std::string key = "k" + std::to_string(i);
        if (d.contains(key))
            expected.push_back(key);
        else
            EXPECT_TRUE(d.get(key).isNone());
    }
    EXPECT_EQ(d.keys(), expected);
    for (const auto& [key, value] : d.entries()) EXPECT_EQ(key, "k" + std::to_string(value.asI32()));
}

TEST(Value, ScalarsAreInlineAndTheirIdentityIsTheirBits) {
    // A scalar has no object: equal bits are the same object, a copy always is.
    EXPECT_TRUE(pv::U64(5).sameObject(pv::U64(5)));
    EXPECT_FALSE(pv::U64(5).sameObject(pv::U32(5)));
    EXPECT_FALSE(pv::F64(0.0).sameObject(pv::F64(-0.0)));
    EXPECT_TRUE(pv::Null().sameObject(pv::Null()));
    EXPECT_FALSE(pv::Null().sameObject(pv::Value()));
    EXPECT_FALSE(pv::Bool(false).sameObject(pv::I32(0)));
    EXPECT_FALSE(pv::Date(0).sameObject(pv::F64(0)));
    // Shared objects are the same only as the same object.
    EXPECT_FALSE(pv::String("a").sameObject(pv::String("a")));
    const pv::Value s = pv::String("a");
    const pv::Value copy = s;  // NOLINT(performance-unnecessary-copy-initialization): a second handle
    EXPECT_TRUE(copy.sameObject(s));
    static_assert(sizeof(pv::Value) == 16);
}

TEST(Value, MovedFromHandleIsNoneAndCountsBalance) {
    pv::Value d = pv::Dictionary();
    d.set("x", pv::String("kept"));
    pv::Value moved = std::move(d);
    EXPECT_TRUE(d.isNone());  // NOLINT(bugprone-use-after-move): moved-from handles are none
    pv::Value other = moved;
    other = pv::Array({moved, moved});
    moved = other;
    moved = moved;  // self-assignment keeps the object
    EXPECT_EQ(moved.at(0).get("x"), pv::String("kept"));
}

TEST(BlockCache, KeepsAFewLargeBlocksAndNoMore) {
    // Decoding and freeing dictionaries again and again keeps a bounded
    // number of blocks per thread.
    for (int round = 0; round < 20; ++round) {
        pv::Value d = pv::Dictionary();
        d.reserve(5000 + static_cast<std::size_t>(round) * 1000);
        for (int i = 0; i < 3000; ++i) d.set("key" + std::to_string(i), pv::U64(static_cast<std::uint64_t>(i)));
    }
    EXPECT_GE(pv::detail::keptBlockCount(), 1u);
    EXPECT_LE(pv::detail::keptBlockCount(), pv::detail::kKeptBlocks);
    // A block taken again is the one kept, not a new one.
    std::size_t bytes = pv::detail::kLargeBlock * 2;
    void* first = pv::detail::takeBlock(bytes);
    pv::detail::giveBlock(first, bytes);
    std::size_t again = pv::detail::kLargeBlock * 2;
    void* second = pv::detail::takeBlock(again);
    EXPECT_EQ(second, first);
    EXPECT_EQ(again, bytes);
    // A kept block handed out for an index is cleared, whatever it held.
    std::memset(second, 0xA5, again);
    pv::detail::giveBlock(second, again);
    std::size_t zeroed = pv::detail::kLargeBlock * 2;
    auto* third = static_cast<unsigned char*>(pv::detail::takeZeroedBlock(zeroed));
    EXPECT_EQ(static_cast<void*>(third), second);
    EXPECT_EQ(std::count(third, third + zeroed, 0), static_cast<std::ptrdiff_t>(zeroed));
    pv::detail::giveBlock(third, zeroed);
}

}  // namespace
