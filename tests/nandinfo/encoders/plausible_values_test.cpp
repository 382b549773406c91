/*
 * Checks that the synthetic FTL and MSP buffers hold figures that agree with one another once
 * decoded. A seed goes into a buffer builder, the bytes go through a parser into a scoped context,
 * and the tests compare entries of the dictionary made from that context, or fields of the legacy
 * context directly. The parse has to come first, since the dictionary is read from the filled
 * context. Several seeds are used, so a relation has to hold by construction and not by the luck
 * of one draw.
 */
#include "synthetic/plausible_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"

namespace nandinfo {
namespace {

constexpr std::uint64_t kSeeds[] = {0, 1, 42, 0xDEADBEEF, UINT64_MAX};

// The count check is EXPECT because a fatal assertion needs a void function; on a mismatch the
// dictionary is still returned and the caller's checks run on it.
pv::Value ftlDictionary(std::uint64_t seed) {
    const std::vector<std::uint8_t> b = plausibleFTLBuffer(seed);
    test::ScopedGenericContext cxt;
    EXPECT_EQ(ASPFTLParseBufferToCxt(&cxt, b.data(), static_cast<std::uint32_t>(b.size())), 2164u);
    return CreateDictFromCxt(&cxt);
}

TEST(PlausibleValues, FTLFiguresAgree) {
    for (const std::uint64_t seed : kSeeds) {
        const pv::Value d = ftlDictionary(seed);
        auto at = [&](const char* key) { return d.get(key).asU64(); };
        SCOPED_TRACE(seed);
        // The sum alone could hold by wrapping: 5 plus UINT64_MAX is 4, and nandWrites of 4 would
        // match. This bound catches that, as 5 is above 4.
        EXPECT_LE(at("hostWrites"), at("nandWrites"));
        EXPECT_EQ(at("hostWrites") + at("gcWrites"), at("nandWrites"));
        EXPECT_LE(at("hostReads"), at("nandReads"));
        EXPECT_GT(at("hostWrites"), 0u);
        EXPECT_LE(at("shutdowns") + at("uncleanBoots"), at("boots"));
        EXPECT_LE(at("numGrownBad"), 3u);
        EXPECT_LE(at("percentUsed"), 10u);
        EXPECT_LT(at("numFreeVirtualBlocks"), at("numVirtualBlocks"));
        EXPECT_LE(at("IND_pool_free"), at("IND_pool_count"));
        // The division drops the rest, so 7199 seconds must go with 1 hour.
        EXPECT_EQ(at("powerOnSeconds") / 3600, at("powerOnHours"));
        EXPECT_GE(at("maxHighEnduranceBlockErases"), at("averageTLCPECycles"));
        for (const char* key : {"version", "exportVersion"}) {
            EXPECT_GE(at(key), 1u) << key;
            EXPECT_LE(at(key), 10u) << key;
        }
        for (const char* key : {"TempSensorMax", "TempSensorMin", "odtsMax", "odtsCurrent", "CalibrationLastTmp",
                                "CalibrationMaxTmp", "CalibrationMinTmp", "chipIdTemperatureSample"}) {
            EXPECT_GE(at(key), 25u) << key;
            EXPECT_LE(at(key), 60u) << key;
        }
        EXPECT_LE(at("TempSensorMin"), at("TempSensorMax"));
        // Within a run the values may stay level or fall as the index grows: 9, 9, 4 passes and 4,
        // 9 fails. The loop starts at 1 because each entry is compared with the one before it.
        for (const StatsBufferKey& key : statsBufferKeys()) {
            if (!key.isRun()) continue;
            for (std::uint32_t i = 1; i < key.count; ++i) {
                const std::string prev = std::string(key.prefix()) + std::to_string(i - 1);
                const std::string next = std::string(key.prefix()) + std::to_string(i);
                EXPECT_LE(at(next.c_str()), at(prev.c_str())) << next;
            }
        }
    }
}

TEST(PlausibleValues, SameSeedSameBufferAndBothParsersAcceptIt) {
    EXPECT_EQ(plausibleFTLBuffer(7), plausibleFTLBuffer(7));
    EXPECT_NE(plausibleFTLBuffer(7), plausibleFTLBuffer(8));
    EXPECT_EQ(plausibleMSPBuffer(7), plausibleMSPBuffer(7));
    EXPECT_NE(plausibleMSPBuffer(7), plausibleMSPBuffer(8));

    const std::vector<std::uint8_t> b = plausibleFTLBuffer(7);
    test::ScopedLegacyContext legacy;
    EXPECT_EQ(ASPParseBufferToCxt(&legacy, b.data(), static_cast<std::uint32_t>(b.size())), 1);
    EXPECT_LE(legacy.hostWrites, legacy.nandWrites);
    EXPECT_GT(legacy.bytesPerPage, 0u);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

TEST(PlausibleValues, MSPFiguresAgree) {
    for (const std::uint64_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const std::vector<std::uint8_t> b = plausibleMSPBuffer(seed);
        test::ScopedGenericContext cxt;
        std::uint32_t values = 0;
        // Summed from the key table, so the expected return value follows the table when keys are
        // added.
        for (const MSPStatsKey& key : mspStatsKeys()) values += key.count;
        ASSERT_EQ(ASPMSPParseBufferToCxt(&cxt, b.data(), static_cast<std::int32_t>(b.size())), values);
        const pv::Value d = CreateDictFromCxt(&cxt);
        auto at = [&](const std::string& key) { return d.get(key).asU64(); };
        for (int i = 0; i < 16; ++i) {
            const std::string lower = "lower_die_temperature" + std::to_string(i);
            const std::string higher = "higher_die_temperature" + std::to_string(i);
            EXPECT_GE(at(lower), 25u);
            EXPECT_LE(at(lower), at(higher));
            EXPECT_LE(at(higher), 60u);
        }
        EXPECT_LE(at("readFail"), 2u);
        EXPECT_LE(at("open_blocks_hist3"), at("open_blocks_hist0"));
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

}  // namespace
}  // namespace nandinfo
