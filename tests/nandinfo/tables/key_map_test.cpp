/*
 * Pins the table that pairs counter names with exported keys, and the index that finds a row by
 * name. The first tests walk the rows by position and check the total, the naming rule of each
 * block and the rows next to the block boundaries. The later ones go through findKeyMapRow, with
 * chosen names and then with the name of each row. Counts and positions are written out, so
 * adding, removing or moving a row means updating several tests together.
 */
#include "nandinfo/health/key_map.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace nandinfo {
namespace {

constexpr std::string_view kPrefix = "com.zorva.NANDInfo.";

TEST(KeyMap, RowsFollowTheThreeRulesInOrder) {
    const auto rows = keyMap();
    ASSERT_EQ(rows.size(), kKeyMapRowCount);
    // The literal stands beside the constant so that the table and its constant cannot both change
    // unnoticed.
    ASSERT_EQ(rows.size(), 709u);
    // 475 rows export the name itself, then 152 the name with an upper-case
    // first letter, then 82 rows have keys of their own.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string name(rows[i].name());
        const std::string same = std::string(kPrefix) + name;
        std::string upper = same;
        // The name's first letter sits right after the prefix. The cast to unsigned char is needed
        // because toupper is undefined for negative char values.
        upper[kPrefix.size()] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // The second block ends before row 475 + 152 = 627, which leaves rows 627 to 708, 82 in
        // all, for the last branch.
        if (i < 475)
            EXPECT_EQ(rows[i].key(), same) << i;
        else if (i < 475 + 152)
            EXPECT_EQ(rows[i].key(), upper) << i;
        else
            EXPECT_TRUE(rows[i].key() != same && rows[i].key() != upper) << i << " " << name;
    }
}

TEST(KeyMap, NamesAndKeysAreUniqueAndFitTheirField) {
    std::set<std::string_view> names, keys;
    for (const auto& row : keyMap()) {
        names.insert(row.name());
        keys.insert(row.key());
        EXPECT_TRUE(row.key().starts_with(kPrefix)) << row.key();
        // A key made of the bare prefix would pass the check above, so something must follow it.
        EXPECT_GT(row.key().size(), kPrefix.size()) << row.name();
        EXPECT_FALSE(row.name().empty());
        EXPECT_LT(row.name().size(), 100u) << row.name();
    }
    // Sets drop duplicates, so a size below 709 means that a name or key is repeated.
    EXPECT_EQ(names.size(), 709u);
    EXPECT_EQ(keys.size(), 709u);
}

TEST(KeyMap, FirstLastAndGroupBoundaryRows) {
    const auto rows = keyMap();
    EXPECT_EQ(rows[0].name(), "AbortSkip_MBPXFailedRebuildingParity");
    EXPECT_EQ(rows[0].key(), "com.zorva.NANDInfo.AbortSkip_MBPXFailedRebuildingParity");
    EXPECT_EQ(rows[474].name(), "wcacheWaitLogMs9");
    // Row 475 opens the second block: bandsCrossTempHisto0 is exported with a capital B. Row 627
    // likewise opens the third.
    EXPECT_EQ(rows[475].name(), "bandsCrossTempHisto0");
    EXPECT_EQ(rows[475].key(), "com.zorva.NANDInfo.BandsCrossTempHisto0");
    EXPECT_EQ(rows[626].name(), "unmapsPerHostFlow3");
    EXPECT_EQ(rows[627].name(), "staticSizeInMB");
    EXPECT_EQ(rows[627].key(), "com.zorva.NANDInfo.StaticDataSizeInMB");
    EXPECT_EQ(rows[708].name(), "numFactoryBad");
    EXPECT_EQ(rows[708].key(), "com.zorva.NANDInfo.numFactoryBadBlocks");
}

TEST(KeyMap, SpotLookups) {
    struct Case {
        std::string_view name;
        std::string_view key;  // empty: no row
    };
    // Indexes may shift between name and key: bandsPerSpecialFlow4 is exported as number 3, and
    // padSizes0 as number 1.
    const Case cases[] = {
        {"uncleanBoots", "com.zorva.NANDInfo.UncleanBoots"},
        {"numGrownBad", "com.zorva.NANDInfo.numGrownBad"},
        {"E2EDPErrorCounters3", "com.zorva.NANDInfo.E2E_H2F_SL_LBA"},
        {"E2EDPErrorCounters1", "com.zorva.NANDInfo.E2E_H2F_VL_Corr"},
        {"maxMemLowDuration", "com.zorva.NANDInfo.maxMemExtremeDuration"},
        {"memLowDuration", "com.zorva.NANDInfo.memExtremeDuration"},
        {"maxMemChokeDuration", "com.zorva.NANDInfo.maxMemChokeDuration"},
        {"bandsPerSpecialFlow4", "com.zorva.NANDInfo.BandsPerInternalFlow3"},
        {"padSizes0", "com.zorva.NANDInfo.PadSize1"},
        {"padSectorsPerFlow4", "com.zorva.NANDInfo.padSectorsPerFlow4"},
        {"CacheDepthVsThroughput255", "com.zorva.NANDInfo.CacheDepthVsThroughput255"},
        {"bandsLifeTimeTempHisto21", "com.zorva.NANDInfo.BandsLifeTimeTempHisto21"},
        {"lhotSkipPrecent", "com.zorva.NANDInfo.lhotSkipPercent"},
        // Counters the table does not export.
        {"hostWriteXacts", ""},
        {"bandsPerSpecialFlow3", ""},
        {"bandsLifeTimeTempHisto22", ""},
        {"userPartitionStart", ""},
        {"uncleanBoots_", ""},
        {"UncleanBoots", ""},
        {"ECBins_0", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const KeyMapRow* row = findKeyMapRow(c.name);
        // An empty key can mark a missing row because the rows' own keys are longer than the
        // prefix.
        if (c.key.empty()) {
            EXPECT_EQ(row, nullptr) << c.name;
        } else {
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->name(), c.name);
            EXPECT_EQ(row->key(), c.key);
        }
    }
}

TEST(KeyMap, EveryRowIsFoundThroughTheIndex) {
    for (const auto& row : keyMap()) {
        // Comparing addresses proves that the lookup returns this very row and not a copy or a row
        // with equal text.
        EXPECT_EQ(findKeyMapRow(row.name()), &row) << row.name();
        // Exported keys are not counter names.
        EXPECT_EQ(findKeyMapRow(row.key()), nullptr) << row.key();
    }
}

}  // namespace
}  // namespace nandinfo
