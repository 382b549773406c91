/*
 * Checks the table that lists, for each analytics event, its name and the fields it may carry, and
 * the lookup that tells whether an event has a given field. Counts, first and last entries and
 * single names are pinned to literal values, and then every listed field is looked up again so
 * that table and lookup cannot drift apart. An event value outside the enumeration must yield no
 * list and no fields.
 */
#include "nandinfo/analytics/event_fields.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nandinfo {
namespace {

// The events that the loops below run over. An event added to the enumeration has to be added here
// as well, or those loops will pass without covering it.
constexpr KavixEvent kEvents[] = {KavixEvent::FTLCounters, KavixEvent::FTLHistograms, KavixEvent::MSPCounters,
                                  KavixEvent::StorageStats};

// Pins the table's size, order and field counts, so adding or removing a field means updating the
// number here.
TEST(EventFields, EventsAndCounts) {
    struct Case {
        KavixEvent event;
        std::string_view name;
        std::size_t fields;
    };
    const Case cases[] = {
        {KavixEvent::FTLCounters, "com.zorva.massStorage.NANDInfo.FTLCounters_1", 365},
        {KavixEvent::FTLHistograms, "com.zorva.massStorage.NANDInfo.FTLHistograms_1", 749},
        {KavixEvent::MSPCounters, "com.zorva.massStorage.NANDInfo.MSPCounters_1", 295},
        {KavixEvent::StorageStats, "com.zorva.massStorage.NANDInfo.StorageStats_1", 17},
    };
    ASSERT_EQ(kavixConfigDetails().size(), 4u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const KavixEventFieldList* list = kavixEventFieldList(c.event);
        ASSERT_NE(list, nullptr);
        // Compares addresses, not contents: the lookup must return the entry of the shared table
        // itself, and the table must be in the order of the cases.
        EXPECT_EQ(list, &kavixConfigDetails()[i]);
        EXPECT_EQ(list->eventName, c.name);
        ASSERT_EQ(list->fields.size(), c.fields) << c.name;
        EXPECT_EQ(list->fields.back(), "Count") << c.name;
        // A set keeps one copy of each name, so a field listed twice makes it smaller than the
        // list.
        EXPECT_EQ(std::set<std::string_view>(list->fields.begin(), list->fields.end()).size(), c.fields)
            << "duplicate fields in " << c.name;
    }
}

// The last field is "Count" in each list, so the last event-specific field is the one before it,
// at size() - 2.
TEST(EventFields, ListOrderEnds) {
    const auto ftl = kavixEventFieldList(KavixEvent::FTLCounters)->fields;
    EXPECT_EQ(ftl.front(), "s3eFwVer");
    EXPECT_EQ(ftl[ftl.size() - 2], "non_proportional_directToTLCSectors");
    const auto histograms = kavixEventFieldList(KavixEvent::FTLHistograms)->fields;
    EXPECT_EQ(histograms.front(), "gracefulBootTimeLogMs_0");
    EXPECT_EQ(histograms[histograms.size() - 2], "maxQosPerCmdQ_9");
    const auto msp = kavixEventFieldList(KavixEvent::MSPCounters)->fields;
    EXPECT_EQ(msp.front(), "msp_index");
    const auto stats = kavixEventFieldList(KavixEvent::StorageStats)->fields;
    EXPECT_EQ(stats.front(), "EAN_updateCount_FW");
    EXPECT_EQ(stats[stats.size() - 2], "ESR_DQ_Diskfullness_BP");
}

TEST(EventFields, SpotMembership) {
    struct Case {
        KavixEvent event;
        std::string_view field;
        bool present;
    };
    // Absent names are chosen close to present ones. FTLCounters has bandsPerSpecialFlow_4 but not
    // _3, so a numbered field cannot be assumed from its neighbours, and qosPerCmdQ names belong
    // to the histogram event only.
    const Case cases[] = {
        {KavixEvent::FTLCounters, "bandsPerSpecialFlow_4", true},
        {KavixEvent::FTLCounters, "bandsPerSpecialFlow_3", false},
        {KavixEvent::FTLCounters, "ESR_storeDemoMode", true},
        {KavixEvent::FTLCounters, "maxMemLowDuration", true},
        {KavixEvent::FTLCounters, "qosPerCmdQ_0", false},
        {KavixEvent::FTLHistograms, "qosPerCmdQ_159", true},
        {KavixEvent::FTLHistograms, "CacheDepthVsThroughput_255", true},
        {KavixEvent::FTLHistograms, "bandsLifeTimeTempHisto_29", true},
        {KavixEvent::FTLHistograms, "s3eFwVer", false},
        // The MSP event lists die temperatures 0 to 31 although a buffer holds 16.
        {KavixEvent::MSPCounters, "lower_die_temperature31", true},
        {KavixEvent::MSPCounters, "higher_die_temperature16", true},
        {KavixEvent::MSPCounters, "lower_die_temperature32", false},
        {KavixEvent::MSPCounters, "total_nof_msps", true},
        {KavixEvent::MSPCounters, "msp_index", true},
        {KavixEvent::StorageStats, "EAN_imageSize_BIC", true},
        {KavixEvent::StorageStats, "ESR_DQ_Diskfullness_BP", true},
        {KavixEvent::StorageStats, "ESR_storeDemoMode", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kavixEventHasField(c.event, c.field), c.present) << static_cast<int>(c.event) << " " << c.field;
    // No event carries the error message text.
    for (const auto event : kEvents) EXPECT_FALSE(kavixEventHasField(event, "ESR_APIErrorMessage"));
}

// Goes through the complete lists, so a field that the lookup misses fails here even if no spot
// case names it.
TEST(EventFields, EveryFieldIsFoundThroughItsIndex) {
    for (const auto event : kEvents) {
        const auto fields = kavixEventFieldList(event)->fields;
        const std::set<std::string_view> names(fields.begin(), fields.end());
        for (const auto field : fields) {
            EXPECT_TRUE(kavixEventHasField(event, field)) << field;
            // One extra character must turn a hit into a miss, which catches a lookup that
            // compares only the length of the stored name.
            const std::string longer = std::string(field) + "_";
            // The longer name could itself be a listed field, in which case finding it would be
            // right, so it is skipped.
            if (!names.contains(longer)) {
                EXPECT_FALSE(kavixEventHasField(event, longer)) << longer;
            }
        }
        // The empty name is a prefix of every field and must still not match.
        EXPECT_FALSE(kavixEventHasField(event, ""));
    }
}

TEST(EventFields, UnknownEventHasNoFields) {
    // The cast is well defined because a scoped enumeration has a fixed underlying type, so this
    // tests a value that callers can really pass.
    const auto bogus = static_cast<KavixEvent>(9);
    EXPECT_EQ(kavixEventFieldList(bogus), nullptr);
    // All four events have "Count", so a lookup that fell back to one of them would answer true
    // here.
    EXPECT_FALSE(kavixEventHasField(bogus, "Count"));
}

}  // namespace
}  // namespace nandinfo
