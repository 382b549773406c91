#include "nandinfo/util/static_hash.hpp"

#include <gtest/gtest.h>

#include <array>

namespace nandinfo {
namespace {

// FNV-1a 64 reference values.
static_assert(fnv1a64("") == 0xcbf29ce484222325ull);
static_assert(fnv1a64("a") == 0xaf63dc4c8601ec8cull);
static_assert(fnv1a64("foobar") == 0x85944171f73967e8ull);

constexpr std::array<std::string_view, 3> kWords{"alpha", "beta", "gamma"};

// Builds an index the way the generator does, so that the tests can place
// collisions where they want them.
template <std::size_t N> constexpr std::array<std::int16_t, N> place(std::span<const std::string_view> words) {
    std::array<std::int16_t, N> slots{};
    slots.fill(kEmptySlot);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::size_t slot = fnv1a64(words[i]) & (N - 1);
        while (slots[slot] != kEmptySlot) slot = (slot + 1) & (N - 1);
        slots[slot] = static_cast<std::int16_t>(i);
    }
    return slots;
}

TEST(StaticHash, FindsEveryEntryAndRejectsOthers) {
    constexpr auto slots = place<8>(kWords);
    static_assert(staticHashIndexes(slots, std::span<const std::string_view>(kWords)));
    for (std::size_t i = 0; i < kWords.size(); ++i)
        EXPECT_EQ(findInStaticHash(slots, std::span<const std::string_view>(kWords), kWords[i]), static_cast<int>(i));
    for (const std::string_view miss : {"", "alph", "alphaa", "Beta", "delta"})
        EXPECT_EQ(findInStaticHash(slots, std::span<const std::string_view>(kWords), miss), -1) << miss;
}

TEST(StaticHash, ProbesPastCollisionsAndWrapsAround) {
    // With two slots every key lands in slot 0 or 1, so the second entry always
    // collides with the first or wraps from the last slot to the first.
    constexpr std::array<std::string_view, 2> pair{"alpha", "beta"};
    constexpr auto slots = place<2>(pair);
    const std::span<const std::string_view> entries(pair);
    EXPECT_EQ(findInStaticHash(slots, entries, "alpha"), 0);
    EXPECT_EQ(findInStaticHash(slots, entries, "beta"), 1);
    // A full index still answers a miss, after one round.
    EXPECT_EQ(findInStaticHash(slots, entries, "gamma"), -1);
    // ... and is refused as an index of its own table: more than half used.
    EXPECT_FALSE(staticHashIndexes(slots, entries));
}

TEST(StaticHash, MalformedIndexesAreRefusedWithoutReadingPastTheTable) {
    const std::span<const std::string_view> entries(kWords);
    const std::array<std::int16_t, 6> notPowerOfTwo{0, 1, 2, -1, -1, -1};
    EXPECT_EQ(findInStaticHash(notPowerOfTwo, entries, "alpha"), -1);
    EXPECT_FALSE(staticHashIndexes(notPowerOfTwo, entries));
    std::array<std::int16_t, 8> outOfRange{};
    outOfRange.fill(7);  // positions past the three entries
    EXPECT_EQ(findInStaticHash(outOfRange, entries, "alpha"), -1);
    EXPECT_FALSE(staticHashIndexes(outOfRange, entries));
    EXPECT_EQ(findInStaticHash(std::span<const std::int16_t>{}, entries, "alpha"), -1);
}

}  // namespace
}  // namespace nandinfo
