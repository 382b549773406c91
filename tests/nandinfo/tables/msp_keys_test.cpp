/*
 * Checks the table of MSP statistics keys, in which an id leads to a name, an element count and
 * two ready-made message texts. The table is first read in order to pin its ids and size, then
 * through findMSPStatsKey for chosen entries, for the exact messages and for each id in turn. Ids
 * outside the two ranges must give a null pointer.
 */
#include "nandinfo/parsers/msp_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace nandinfo {
namespace {

TEST(MspKeys, TwoDenseRangesInIdOrder) {
    const auto keys = mspStatsKeys();
    ASSERT_EQ(keys.size(), kMSPStatsKeyCount);
    ASSERT_EQ(keys.size(), 95u);
    // The position runs on through both loops: 0x1000 to 0x1048 gives 73 ids and 0x2001 to 0x2016
    // gives 22, together 95. Id 0x2000 has no row between them.
    std::size_t position = 0;
    for (std::uint32_t id = 0x1000; id <= 0x1048; ++id) EXPECT_EQ(keys[position++].id, id);
    for (std::uint32_t id = 0x2001; id <= 0x2016; ++id) EXPECT_EQ(keys[position++].id, id);
    std::set<std::string_view> names;
    for (const auto& key : keys) {
        names.insert(key.name());
        EXPECT_GE(key.count, 1u) << key.name();
    }
    EXPECT_EQ(names.size(), 95u);
}

TEST(MspKeys, SpotValues) {
    struct Case {
        std::uint32_t id;
        std::string_view name;
        std::uint32_t count;
    };
    const Case cases[] = {
        {0x1000, "passWithTmodeHard", 1},
        {0x1018, "FS2decodedBitFlips", 11},
        {0x1019, "slipTrackingAfterFs1ForceFailChangedVthInTicksHist", 4},
        {0x1029, "readFail", 1},
        {0x102B, "numOfSensesWereSentDuringMiniAcq", 3},
        {0x1046, "DYCE1_Target_Bitflips", 20},
        {0x1048, "DYCE2_Target_Bitflips", 20},
        {0x2001, "avg_rd_window_size", 5},
        {0x2003, "lower_die_temperature", 16},
        {0x2004, "higher_die_temperature", 16},
        {0x2015, "random_read_hit_ratio_hist", 6},
        {0x2016, "active_time_hist", 5},
    };
    for (const auto& c : cases) {
        const MSPStatsKey* key = findMSPStatsKey(c.id);
        ASSERT_NE(key, nullptr) << c.id;
        EXPECT_EQ(key->id, c.id);
        EXPECT_EQ(key->name(), c.name);
        EXPECT_EQ(key->count, c.count) << c.name;
    }
}

TEST(MspKeys, MessageTexts) {
    // The messages print the id in decimal, so 0x1000 appears as 4096. The %d is part of the
    // stored text, to be filled in with the buffer size later.
    const MSPStatsKey* hard = findMSPStatsKey(0x1000);
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->sizeMessage(),
              "ASPMSPParseBufferToCxt: passWithTmodeHard(4096): cfg 1 elements; (1*4) cfg bytes != (%d) buffer bytes");
    EXPECT_EQ(hard->addMessage(),
              "ASPMSPParseBufferToCxt: passWithTmodeHard(4096): Error adding 1 elements to context");

    const MSPStatsKey* lower = findMSPStatsKey(0x2003);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->sizeMessage(),
              "ASPMSPParseBufferToCxt: lower_die_temperature(8195): cfg 16 elements; (16*4) cfg bytes != (%d) buffer "
              "bytes");
    EXPECT_EQ(lower->addMessage(),
              "ASPMSPParseBufferToCxt: lower_die_temperature(8195): Error adding 16 elements to context");

    std::set<std::string_view> texts;
    for (const auto& key : mspStatsKeys()) {
        texts.insert(key.sizeMessage());
        texts.insert(key.addMessage());
    }
    // Two texts for each of the 95 keys, all different, so no key shares a message with another.
    EXPECT_EQ(texts.size(), 2 * 95u);
}

// The id 0x11000 equals 0x1000 in its low 16 bits, so a lookup that cut ids to 16 bits would
// wrongly find a row for it.
TEST(MspKeys, EveryKeyIsFoundAndNothingElse) {
    for (const auto& key : mspStatsKeys()) EXPECT_EQ(findMSPStatsKey(key.id), &key) << key.id;
    // Just outside each range, the skip and end markers, and far away.
    for (const std::uint32_t id :
         {0x0000u, 0x0FFFu, 0x1049u, 0x1FFFu, 0x2000u, 0x2017u, 0x2FFEu, 0x2FFFu, 0xFFFFu, 0x11000u, 0xFFFFFFFFu})
        EXPECT_EQ(findMSPStatsKey(id), nullptr) << id;
}

}  // namespace
}  // namespace nandinfo
