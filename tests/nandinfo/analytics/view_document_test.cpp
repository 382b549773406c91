// The embedded analytics view document: that it parses, holds every view of
// the send order with the right number of fields, and maps the fields whose
// names do not spell their keys the way the views need.
#include "nandinfo/analytics/view_document.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nandinfo/analytics/options.hpp"
#include "pv/json.hpp"

namespace {

using nandinfo::kKavixEvents;

constexpr std::string_view kPrefix = "com.zorva.NANDInfo.";

pv::Value parsedDocument() {
    const diag::Result<pv::Value> parsed = pv::fromJson(nandinfo::kKavixRefJson);
    EXPECT_TRUE(parsed.ok()) << parsed.status().message();
    return parsed.valueOr(pv::Value());
}

// A view's field map by its place in the send order (1-based, as people count views).
pv::Value view(const pv::Value& document, std::size_t order) { return document.get(kKavixEvents.at(order - 1)); }

TEST(ViewDocument, HoldsEveryViewOfTheSendOrderWithItsFieldCount) {
    // Fields per view in send order. A field name that repeated inside a view
    // would collapse into one member and show up here as a short count.
    constexpr std::size_t kFields[] = {50, 51, 50, 33, 3,  10, 10, 4, 4, 22, 11, 22, 22, 4, 4,  4,  3,  4,
                                       10, 45, 3,  16, 22, 10, 4,  4, 4, 64, 64, 64, 64, 4, 13, 20, 37, 285};
    const pv::Value document = parsedDocument();
    ASSERT_TRUE(document.isDictionary());
    EXPECT_EQ(document.count(), kKavixEvents.size());

    std::size_t total = 0;
    for (std::size_t i = 0; i < kKavixEvents.size(); ++i) {
        const pv::Value fields = document.get(kKavixEvents[i]);
        ASSERT_TRUE(fields.isDictionary()) << kKavixEvents[i];
        EXPECT_EQ(fields.count(), kFields[i]) << kKavixEvents[i];
        for (const auto& [field, key] : fields.entries()) {
            // Anything else would name a key that the legacy dictionary cannot have.
            const bool marker =
                key.str() == nandinfo::kNANDInfoSumdPlaceholder || key.str() == nandinfo::kNANDInfoLogKXOnly;
            EXPECT_TRUE(marker || key.str().starts_with(kPrefix))
                << kKavixEvents[i] << " " << field << ": " << key.str();
        }
        total += fields.count();
    }
    // The 1043 listed fields and the second view's "ErrorMessage".
    EXPECT_EQ(total, 1044u);
}

TEST(ViewDocument, ListsTheViewsInAnOrderOfItsOwn) {
    const pv::Value document = parsedDocument();
    std::vector<std::string> documentOrder = document.keys();
    const std::vector<std::string> sendOrder(kKavixEvents.begin(), kKavixEvents.end());
    EXPECT_NE(documentOrder, sendOrder);
    EXPECT_EQ(std::set<std::string>(documentOrder.begin(), documentOrder.end()),
              std::set<std::string>(sendOrder.begin(), sendOrder.end()));
    EXPECT_EQ(sendOrder.front(), "com.zorva.massstorage.NANDInfo");
    EXPECT_EQ(sendOrder.back(), "com.zorva.massstorage.ASPMSPInfo_1");
}

TEST(ViewDocument, MapsTheIrregularFieldsToTheirKeys) {
    struct Row {
        std::size_t view;
        const char* field;
        std::string_view key;
    };
    const Row rows[] = {
        {1, "2E_H2F_VL_Corr", "com.zorva.NANDInfo.E2E_H2F_VL_Corr"},
        {1, "eadsBeforeErasure50000", "com.zorva.NANDInfo.ReadsBeforeErasure50000"},
        {1, "DriverVersion", "com.zorva.NANDInfo.DemoMode"},
        {1, "DemoMode", "com.zorva.NANDInfo.DemoMode"},
        {1, "BitFlipDupesParityWidget", "com.zorva.NANDInfo.BitFlipCountParityWidget"},
        {1, "Error", "com.zorva.NANDInfo.Error"},
        {1, "command_q_flush_in_usec", "com.zorva.NANDInfo.command_q_flush_in_usec"},
        {2, "maxMemLowDuration", "com.zorva.NANDInfo.maxMemExtremeDuration"},
        {2, "memLowDuration", "com.zorva.NANDInfo.memExtremeDuration"},
        {2, "lhotSkipPrecent", "com.zorva.NANDInfo.lhotSkipPercent"},
        {2, "metaMismatchReread", "com.zorva.NANDInfo.MetaMismatchReread"},
        {2, "DiskUsageUserBlocksFree", nandinfo::kNANDInfoSumdPlaceholder},
        {2, "DiskUsageUserTotalBlocks", nandinfo::kNANDInfoSumdPlaceholder},
        {2, "ErrorMessage", "com.zorva.NANDInfo.ErrorMessage"},
        {3, "numHostChoke", "com.zorva.NANDInfo.NumHostChoke"},
        {3, "numMemLow", "com.zorva.NANDInfo.numMemExtreme"},
        {3, "numOfAvoidedGCDueToTemp", "com.zorva.NANDInfo.NumOfAvoidedGCDueToTemp"},
        {4, "uncleanBoots", "com.zorva.NANDInfo.UncleanBoots"},
        {4, "wcacheDS_Reads", "com.zorva.NANDInfo.wcacheDSReads"},
        {4, "TotalPurgeableBytes", "com.zorva.NANDInfo.CacheDelete.TotalPurgeableBytes"},
        {4, "TotalNonPurgeableBytes", "com.zorva.NANDInfo.CacheDelete.TotalNonPurgeableBytes"},
        {20, "BandsCrossTempHisto44", "com.zorva.NANDInfo.BandsCrossTempHisto44"},
        {32, "field3", "com.zorva.NANDInfo.clogPagesFillingPercentage3"},
        {35, "VMFreezer_NumPhysicalWrites", nandinfo::kNANDInfoSumdPlaceholder},
    };
    const pv::Value document = parsedDocument();
    for (const Row& row : rows) {
        EXPECT_EQ(view(document, row.view).get(row.field).str(), row.key) << "view " << row.view << " " << row.field;
    }
}

TEST(ViewDocument, NumbersTheThroughputFieldsAcrossFourViews) {
    const pv::Value document = parsedDocument();
    // Views 28 to 31 share one 256-element histogram, 64 elements each, and
    // keep the element's number in the field name.
    for (std::size_t part = 0; part < 4; ++part) {
        const pv::Value fields = view(document, 28 + part);
        ASSERT_EQ(fields.count(), 64u);
        for (std::size_t n = 64 * part; n < 64 * (part + 1); ++n) {
            EXPECT_EQ(fields.get("field" + std::to_string(n)).str(),
                      "com.zorva.NANDInfo.CacheDepthVsThroughput" + std::to_string(n))
                << kKavixEvents[27 + part];
        }
    }
}

TEST(ViewDocument, TheMSPViewCarriesNoLegacyKey) {
    const pv::Value fields = view(parsedDocument(), 36);
    ASSERT_EQ(fields.count(), 285u);
    for (const auto& [field, key] : fields.entries()) EXPECT_EQ(key.str(), nandinfo::kNANDInfoLogKXOnly) << field;
}

}  // namespace
