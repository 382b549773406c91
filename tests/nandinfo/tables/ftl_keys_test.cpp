/*
 * Checks the table that gives each numeric ID of the statistics buffer a name, a key prefix, an
 * element count and ready-made error texts. A key is either a single counter or a run of several
 * elements, and that kind decides the form of its prefix and which texts it has. Totals and spot
 * values are pinned to literals, while the loops check rules that hold for the whole table,
 * including that lookup by ID returns the table's own entry and null for unused IDs.
 */
#include "nandinfo/parsers/ftl_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace nandinfo {
namespace {

// Changing the table means changing these totals: 469 singles and 101 runs make up the 570 keys.
TEST(FtlKeys, CountsAndIdRange) {
    const auto keys = statsBufferKeys();
    ASSERT_EQ(keys.size(), kStatsBufferKeyCount);
    ASSERT_EQ(keys.size(), 570u);
    EXPECT_EQ(keys.front().id, 1u);
    EXPECT_EQ(keys.back().id, 674u);
    std::size_t singles = 0;
    // Maps a run length to the number of runs that have it, so {10, 21} below means twenty-one
    // runs of ten elements.
    std::map<std::uint32_t, int> runCounts;
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            // Strictly rising IDs also rule out duplicates, so no separate check for them is
            // needed.
            EXPECT_LT(keys[i - 1].id, keys[i].id) << "not in ID order at " << keys[i].name();
        }
        names.insert(keys[i].name());
        if (keys[i].isRun())
            ++runCounts[keys[i].count];
        else
            ++singles;
    }
    EXPECT_EQ(names.size(), 570u) << "names are not unique";
    EXPECT_EQ(singles, 469u);
    const std::map<std::uint32_t, int> expected{{2, 15}, {3, 1},  {4, 12},  {5, 11},  {6, 3},  {8, 9},  {10, 21},
                                                {11, 2}, {12, 1}, {16, 8},  {20, 1},  {22, 3}, {30, 1}, {32, 6},
                                                {45, 1}, {64, 2}, {100, 2}, {160, 1}, {256, 1}};
    EXPECT_EQ(runCounts, expected);
}

TEST(FtlKeys, SpotValues) {
    struct Case {
        std::uint32_t id;
        std::string_view name;
        std::string_view prefix;
        std::uint32_t count;
    };
    // A single counter has count 1 and a prefix equal to its name. A run adds an underscore, to
    // which an element number can be appended: ID 14 has ten elements under "hostWriteLogHisto_".
    const Case cases[] = {
        {1, "version", "version", 1},
        {2, "hostWriteXacts", "hostWriteXacts", 1},
        {14, "hostWriteLogHisto", "hostWriteLogHisto_", 10},
        {53, "exportVersion", "exportVersion", 1},
        {54, "ECBins", "ECBins_", 100},
        {55, "RCBins", "RCBins_", 100},
        {90, "qosPerCmdQ", "qosPerCmdQ_", 160},
        {93, "numBandsRefreshedForAgePerTier", "numBandsRefreshedForAgePerTier_", 3},
        {114, "bandsPerSpecialFlow", "bandsPerSpecialFlow_", 5},
        {265, "readCountHisto", "readCountHisto_", 5},
        {331, "bandsCrossTempHisto", "bandsCrossTempHisto_", 45},
        {460, "CacheDepthVsThroughput", "CacheDepthVsThroughput_", 256},
        {572, "oslcLastWAmpUx10", "oslcLastWAmpUx10", 1},
        {666, "nofDies", "nofDies", 1},
        {674, "oslcNoVotesHw", "oslcNoVotesHw_", 8},
    };
    for (const auto& c : cases) {
        const StatsBufferKey* key = findStatsBufferKey(c.id);
        // Stops the test on a missing key, since the checks below dereference it.
        ASSERT_NE(key, nullptr) << c.id;
        EXPECT_EQ(key->id, c.id);
        EXPECT_EQ(key->name(), c.name) << c.id;
        EXPECT_EQ(key->prefix(), c.prefix) << c.id;
        EXPECT_EQ(key->count, c.count) << c.id;
    }
}

// Applies the prefix rule to the whole table and not just to the spot cases.
TEST(FtlKeys, PrefixFollowsTheKind) {
    for (const auto& key : statsBufferKeys()) {
        if (key.isRun())
            EXPECT_EQ(key.prefix(), std::string(key.name()) + "_") << key.id;
        else
            EXPECT_EQ(key.prefix(), key.name()) << key.id;
        EXPECT_FALSE(key.name().empty());
        // A name that already ended in an underscore would give a run a doubled one in its prefix.
        EXPECT_NE(key.name().back(), '_') << key.id;
    }
}

// A single counter has only the text for a failed add. A run also has one for a buffer whose
// element count differs from the configured one.
TEST(FtlKeys, MessageTexts) {
    const StatsBufferKey* single = findStatsBufferKey(2);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->addMessage(), "ASPFTLParseBufferToCxt: hostWriteXacts(2) cannot add 1 element to context");
    EXPECT_TRUE(single->mismatchMessage().empty());

    const StatsBufferKey* run = findStatsBufferKey(54);
    ASSERT_NE(run, nullptr);
    // The configured count, 100, is already written into the text, while %d stays as a placeholder
    // for the count found in the buffer.
    EXPECT_EQ(run->mismatchMessage(),
              "ASPFTLParseBufferToCxt: ECBins(54): (#100) cfg elements != (%d) buffer elements");
    EXPECT_EQ(run->addMessage(), "ASPFTLParseBufferToCxt: ECBins(54): Cannot add 100 elements to context");

    // One fixed text per single counter and two per run, no two alike.
    std::set<std::string_view> texts;
    // The set holds views, so the texts must outlive the calls that return them. The expected
    // total is 469 + 2 * 101 = 671, and two equal texts would lower it.
    for (const auto& key : statsBufferKeys()) {
        EXPECT_FALSE(key.addMessage().empty()) << key.id;
        texts.insert(key.addMessage());
        if (key.isRun()) {
            EXPECT_FALSE(key.mismatchMessage().empty()) << key.id;
            texts.insert(key.mismatchMessage());
        } else {
            EXPECT_TRUE(key.mismatchMessage().empty()) << key.id;
        }
    }
    EXPECT_EQ(texts.size(), 671u);
}

// The first loop shows that each key is found at its own address. The second tries every ID up to
// the maximum, so an unused ID that returned some entry would push the count above 570.
TEST(FtlKeys, EveryKeyIsFoundThroughTheIndex) {
    for (const auto& key : statsBufferKeys()) EXPECT_EQ(findStatsBufferKey(key.id), &key) << key.id;
    std::size_t found = 0;
    // Starts at 0, which is not a key, and includes the maximum ID, which is.
    for (std::uint32_t id = 0; id <= kStatsBufferKeyMaxId; ++id)
        if (findStatsBufferKey(id)) ++found;
    EXPECT_EQ(found, 570u) << "the other 104 IDs of 1..674 are not keys";
}

TEST(FtlKeys, IdsThatAreNotKeys) {
    // 0 and 675 lie just outside the range, 21, 25, 26 and 117 are gaps inside it, and the larger
    // values must give null instead of reaching past the end of the index.
    for (const std::uint32_t id : {0u, 21u, 25u, 26u, 117u, 675u, 1000u, 0xFFFFu, 0x30000000u, 0x30000001u,
                                   std::numeric_limits<std::uint32_t>::max()})
        EXPECT_EQ(findStatsBufferKey(id), nullptr) << id;
}

}  // namespace
}  // namespace nandinfo
