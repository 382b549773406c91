// The exporter table's rows, in order, and the selector getters.
#include <gtest/gtest.h>

#include <cstddef>

#include "nandinfo/controller/nand_exporter.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"

namespace {

using namespace nandinfo;

// Four 32-bit fields and a 64-bit address fill the 24 bytes without padding, 4 * 4 + 8. The
// request is passed to the driver as raw bytes, so moving or resizing a field changes what is
// sent; these checks stop the build first.
static_assert(sizeof(TunnelRequest) == 24);
static_assert(offsetof(TunnelRequest, command) == 0);
static_assert(offsetof(TunnelRequest, flags) == 4);
static_assert(offsetof(TunnelRequest, index) == 8);
static_assert(offsetof(TunnelRequest, length) == 12);
static_assert(offsetof(TunnelRequest, address) == 16);

TEST(NandExporterTable, RowsInOrderOfPreference) {
    struct Row {
        const char* className;
        const char* characteristicsKey;
        std::uint32_t contentDeletion, tunnelSize, tunnelData;
        bool hasMSP;
    };
    // The order is part of the behaviour, since the search takes the first class it finds present.
    // Moving a row changes which controller is chosen when several exist.
    const Row expected[] = {
        {"ZorvaANS3NVMeController", "Controller Characteristics", 0xFFFFFFFF, 9, 9, true},
        {"ZorvaEmbeddedNVMeController", "Controller Characteristics", 0xFFFFFFFF, 9, 9, false},
        {"RIRArozida", "IOPropertyMatch", 5, 8, 8, false},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].className);
        const nand_exporter_t& row = nand_exporters[i];
        EXPECT_STREQ(row.className, expected[i].className);
        EXPECT_STREQ(row.characteristicsKey, expected[i].characteristicsKey);
        // The handles stay zero in the table because the opening search stores them in a copy of
        // the row.
        EXPECT_EQ(row.connection, 0u);
        EXPECT_EQ(row.service, 0u);
        EXPECT_EQ(row.contentDeletionSelector, expected[i].contentDeletion);
        EXPECT_EQ(row.tunnelSizeSelector, expected[i].tunnelSize);
        EXPECT_EQ(row.tunnelDataSelector, expected[i].tunnelData);
        EXPECT_EQ(row.getStatsSelectors, ASPGetStatsSelectors);
        // The MSP getter and the MSP parser further down hang on the same flag: a row has both or
        // neither. Where they are null, a caller must test the pointer before calling through it.
        EXPECT_EQ(row.getMSPStatsSelectors, expected[i].hasMSP ? ASPMSPGetStatsSelectors : nullptr);
        EXPECT_EQ(row.getDefectsListSelectors, ASPGetDefectsListSelectors);
        EXPECT_EQ(row.getTelemetryListSelectors, ASPGetTelemetryListSelectors);
        EXPECT_EQ(row.getTaskSchedulerSelectors, ASPGetTaskSchedulerSelectors);
        EXPECT_EQ(row.getSnapshotSelectors, ASPGetSnapshotSelectors);
        EXPECT_EQ(row.getSnapshotHeaderSelectors, ASPGetSnapshotHeaderSelectors);
        EXPECT_EQ(row.getBandStatsSelectors, ASPGetBandStatsSelectors);
        EXPECT_EQ(row.parse, ASPParseBufferToCxt);
        EXPECT_EQ(row.releaseContext, ASPReleaseContext);
        EXPECT_EQ(row.parseMSP, expected[i].hasMSP ? ASPMSPParseBufferToCxt : nullptr);
        EXPECT_EQ(row.parseFTL, ASPFTLParseBufferToCxt);
        EXPECT_EQ(row.releaseGenericContext, ReleaseGenericParserCxt);
    }
}

TEST(NandExporterTable, EndsWithAnAllZeroTerminatorRow) {
    const nand_exporter_t& end = nand_exporters[kNandExporterCount - 1];
    // Looking at the row as bytes covers every member, including ones added later, and any padding
    // between them.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&end);
    // The assertion stops at the first byte that is not zero, so one stray pointer gives one
    // failure instead of several.
    for (std::size_t i = 0; i < sizeof end; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(NandExporterTable, GettersReturnTheirConstantPairs) {
    struct Getter {
        SelectorGetter get;
        const SelectorPair* pair;
        std::uint32_t code;
    };
    const Getter getters[] = {
        {ASPGetStatsSelectors, &statsSelector, 13},
        {ASPMSPGetStatsSelectors, &mspStatsSelector, 221},
        {ASPGetBandStatsSelectors, &bandStatsSelector, 11},
        {ASPGetDefectsListSelectors, &defectsListSelector, 15},
        {ASPGetTelemetryListSelectors, &telemetryListSelectors, 17},
        {ASPGetTaskSchedulerSelectors, &taskSchedulerSelectors, 39},
        {ASPGetSnapshotSelectors, &snapshotSelectors, 22},
        {ASPGetSnapshotHeaderSelectors, &snapshotHeaderSelectors, 145},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.code);
        // Addresses are compared, not contents: a getter returns the shared constant itself, so
        // the caller has nothing to free.
        EXPECT_EQ(g.get(), g.pair);
        // Both selectors of a pair hold the same command, 13 and 13 for the statistics. The
        // command therefore cannot tell the size phase from the data phase; the request's flags do
        // that.
        EXPECT_EQ(g.pair->sizeSelector, g.code);
        EXPECT_EQ(g.pair->dataSelector, g.code);
    }
}

}  // namespace
