// The periodic collection entry point: the daily sampling rule, what each
// option sends and returns on both kinds of day, its system-log lines, and the
// legacy views' payloads.
#include "nandinfo/analytics/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nandinfo/analytics/event_logging.hpp"
#include "nandinfo/analytics/view_document.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "pv/json.hpp"
#include "support/sent_events.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;

// Seconds in a day, held as a double so that a day number times kDay is already a clock value.
// Fractions such as half a second before midnight stay exact enough to test.
constexpr double kDay = 86400;
// The default device's boot identifier begins with 7: its odd days are
// analytics days. Its clock stands on day 20807.
constexpr std::int64_t kAnalyticsDay = 20807;
// 7 + 20808 = 20815 is odd, so this is an aggregation day, while 7 + 20807 = 20814 is even.
// Another boot identifier in the default profile could swap the two constants.
constexpr std::int64_t kAggregationDay = 20808;

const std::string kCounters(kEventName_massStorage_NANDInfo_FTLCounters_1);
const std::string kHistograms(kEventName_massStorage_NANDInfo_FTLHistograms_1);
const std::string kMSP(kEventName_massStorage_NANDInfo_MSPCounters_1);
const std::string kStats(kEventName_massStorage_NANDInfo_StorageStats_1);

// Joins log texts so that a mismatch prints as one readable block. The expected texts end in their
// own newline, so a missing, extra or reordered line still changes the result.
std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t;
    return out;
}

// ------------------------------------------------------------- sampling rule

TEST(SamplingRule, FirstCharacterOfTheBootIdentifierSetsThePhase) {
    struct Case {
        std::string_view uuid;
        std::int64_t day;
        bool analytics;
    };
    const Case cases[] = {
        {"7F1C2B9A-4D3E", 19000, false},  // 19007 is odd
        {"7F1C2B9A-4D3E", 19001, true},
        {"0", 19000, true},
        {"9", 19001, true},
        {"F", 19000, false},  // 15
        {"B", 19001, true},   // 11
        {"A", 19000, true},
        {"a", 19000, true},   // lower case is not a digit of the rule: 10
        {"f", 19001, false},  // 10 as well, not 15
        {"-", 19001, false},
        {"", 19000, true},  // nothing read: 10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAnalyticsDay(c.uuid, static_cast<double>(c.day) * kDay), c.analytics)
            << "\"" << c.uuid << "\" on day " << c.day;
    }
}

// With a 7, day 19000 is an aggregation day and day 19001 an analytics day. Half a second before
// the boundary must still give day 19000, so the day number is rounded down and not to the nearest
// day.
TEST(SamplingRule, TheDayRunsFromMidnightToMidnightUTC) {
    EXPECT_FALSE(isAnalyticsDay("7", 19000 * kDay));
    EXPECT_FALSE(isAnalyticsDay("7", 19001 * kDay - 0.5));
    EXPECT_TRUE(isAnalyticsDay("7", 19001 * kDay));
}

TEST_F(SimTest, SamplingReadsTheBootIdentifierAndClockOfTheDevice) {
    device.setNow(19001 * kDay + 3600);
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7F1C2B9A-4D3E-4B8A-9C61-2E5F0A7D3B14"));
    EXPECT_TRUE(isAnalyticsDay());
    device.setNow(19000 * kDay + 3600);
    EXPECT_FALSE(isAnalyticsDay());
    // On this same day the 7 gave false. The value 10 for "a" makes the sum 19010, so the
    // identifier has to be read again on a later call and not kept from the first one.
    device.setKernelSetting("kern.bootsessionuuid", pv::String("a1"));
    EXPECT_TRUE(isAnalyticsDay());
}

TEST_F(SimTest, ABootIdentifierThatCannotBeReadMakesAnAggregationDay) {
    // Day 19001 with a 7 would be an analytics day.
    device.setNow(19001 * kDay);
    // An empty value stands for a setting that cannot be read. Nothing read counts as 10, as in
    // the table of cases, and 10 + 19001 is odd.
    device.setKernelSetting("kern.bootsessionuuid", pv::Value());
    EXPECT_FALSE(isAnalyticsDay());
    // Longer than the 100-byte buffer: the read fails rather than cutting it short.
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7" + std::string(99, 'F')));
    EXPECT_FALSE(isAnalyticsDay());
    // One 7 and 98 more characters make 99, which with the terminating null fill the 100 bytes
    // exactly. The string before it had 100 characters and needed 101 bytes, so the two cases pin
    // the limit from both sides.
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7" + std::string(98, 'F')));
    EXPECT_TRUE(isAnalyticsDay());
}

// ------------------------------------------------------------- payload builder

TEST(LegacyViewPayload, FieldsTakeTheirKeysValuesAndEveryOtherFieldReadsZero) {
    // A field map goes from the field name sent to the legacy key that supplies its value. The
    // four entries cover a key that is present, a key the legacy dictionary lacks, and the two
    // markers that stand in place of a key.
    const pv::Value fieldMap = pv::Dictionary({{"Present", pv::String("com.zorva.NANDInfo.NumSleepOps")},
                                               {"Absent", pv::String("com.zorva.NANDInfo.command_q_unmap_in_usec")},
                                               {"Placeholder", pv::String(kNANDInfoSumdPlaceholder)},
                                               {"KXOnly", pv::String(kNANDInfoLogKXOnly)}});
    // The value is a U16 on purpose: the payload must keep the legacy type, while the fields
    // without a value get an I32 zero.
    const pv::Value legacy = pv::Dictionary({{"com.zorva.NANDInfo.NumSleepOps", pv::U16(7)}});
    // All three figures are nonzero, so one that leaked into a view without rules of its own would
    // show up in the comparison.
    const LegacyViewFigures figures{.available = 5, .capacity = 9, .swapOutBytes = 11};

    // A view without rules of its own, and positions past the last view.
    for (std::size_t position : {std::size_t{4}, std::size_t{35}, kKavixViewCount, std::size_t{1000}}) {
        EXPECT_EQ(
            buildLegacyViewPayload(fieldMap, legacy, position, figures),
            pv::Dictionary(
                {{"Present", pv::U16(7)}, {"Absent", pv::I32(0)}, {"Placeholder", pv::I32(0)}, {"KXOnly", pv::I32(0)}}))
            << position;
    }
}

// Positions count from zero: 0, 1 and 34 are the views with their own rules. The field map is
// empty here, so whatever the payload holds was put there by those rules, even for fields the map
// does not list.
TEST(LegacyViewPayload, ThreeViewsFillTheirOwnFields) {
    const pv::Value noFields = pv::Dictionary();
    const pv::Value failed =
        pv::Dictionary({{"com.zorva.NANDInfo.Error", pv::String("1")},
                        {"com.zorva.NANDInfo.ErrorMessage", pv::String("Unable to parse buffer")}});
    // The values test the types as well as the numbers. A negative count must stay signed, and the
    // largest 64-bit value must stay unsigned and not turn into -1.
    const LegacyViewFigures figures{.available = -5, .capacity = 1 << 20, .swapOutBytes = 0xFFFFFFFFFFFFFFFFull};

    // Without an error entry in the legacy dictionary the field reads "empty"; with one it takes
    // that entry's text. The second view treats its "ErrorMessage" in the same way.
    EXPECT_EQ(buildLegacyViewPayload(noFields, pv::Dictionary(), 0, figures),
              pv::Dictionary({{"Error", pv::String("empty")}}));
    EXPECT_EQ(buildLegacyViewPayload(noFields, failed, 0, figures), pv::Dictionary({{"Error", pv::String("1")}}));
    EXPECT_EQ(buildLegacyViewPayload(noFields, failed, 1, figures),
              pv::Dictionary({{"ErrorMessage", pv::String("Unable to parse buffer")},
                              {"DiskUsageUserBlocksFree", pv::I64(-5)},
                              {"DiskUsageUserTotalBlocks", pv::I64(1 << 20)}}));
    EXPECT_EQ(buildLegacyViewPayload(noFields, pv::Dictionary(), 1, figures).get("ErrorMessage"), pv::String("empty"));
    // The failed dictionary is passed here too, but the error fields belong to the first two views
    // and must not appear in this one.
    EXPECT_EQ(buildLegacyViewPayload(noFields, failed, 34, figures),
              pv::Dictionary({{"VMFreezer_NumPhysicalWrites", pv::U64(0xFFFFFFFFFFFFFFFFull)}}));
}

// ------------------------------------------------------------- on the default device

class Collection : public ::testing::Test {
protected:
    // Each test starts on the unchanged default device. A test that needs another setup calls load
    // again, which replaces this device.
    void SetUp() override { load({}); }

    // Handles are checked while the device still exists. The current platform is then cleared,
    // because the device is destroyed with the fixture and must not stay reachable afterwards. The
    // device is null if loading failed.
    void TearDown() override {
        if (device) expectNoLeftoverHandles(*device);
        platform::setCurrent(nullptr);
    }

    // The default device, changed by `change` before it is installed.
    void load(const std::function<void(sim::Device&)>& change) {
        sim::ProfileResult loaded = sim::loadDefaultProfile();
        ASSERT_TRUE(loaded.ok()) << loaded.status().message();
        // Replacing the device drops the earlier one along with its logs and sent events, so a
        // loop that calls load begins each pass with empty records. The new device has to be
        // installed before the code under test runs.
        device = std::move(*loaded);
        // load({}) passes an empty function, and calling one would throw, hence the check.
        if (change) change(*device);
        device->install();
    }

    // Noon keeps the clock well away from both midnights, so these tests do not depend on how the
    // day boundary is rounded.
    void onDay(std::int64_t day) { device->setNow(static_cast<double>(day) * kDay + 12 * 3600); }

    std::vector<SentEvent> sent() const { return sentEvents(*device); }
    static std::vector<std::string> names(const std::vector<SentEvent>& events) { return eventNames(events); }

    // The entry point's own system-log lines, in order.
    std::vector<std::string> entryPointLines() const {
        // Lines from other functions and channels are skipped, so a test can compare the whole
        // list without knowing what the lower layers log. The level is checked here once for all
        // callers.
        std::vector<std::string> out;
        for (const sim::LogLine& line : device->logs().lines()) {
            if (line.channel != "syslog" || !line.text.starts_with("NANDInfo: CopyNANDInfoWithOptions: ")) continue;
            EXPECT_EQ(line.level, "notice") << line.text;
            out.push_back(line.text);
        }
        return out;
    }

    // Appends the view events in send order to the family events given. The vector is taken by
    // value, so the caller's list stays unchanged.
    static std::vector<std::string> eventsThenViews(std::vector<std::string> events) {
        events.insert(events.end(), kKavixEvents.begin(), kKavixEvents.end());
        return events;
    }

    // The view's field names as the document lists them.
    static std::vector<std::string> documentFields(std::string_view view) {
        // The keys come back as a vector, so comparing them with a payload's keys checks the order
        // of the fields as well as their names.
        return pv::fromJson(kKavixRefJson).valueOr(pv::Value()).get(view).keys();
    }

    std::unique_ptr<sim::Device> device;
};

// The MSP event is expected three times and the storage statistics once, on both kinds of day.
// This list must stay below kMSP and kStats, since it copies them during start-up.
const std::vector<std::string> kEveryDayEvents{kMSP, kMSP, kMSP, kStats};

TEST_F(Collection, OptionOneOnAnAnalyticsDaySendsEveryFamilyThenTheViews) {
    onDay(kAnalyticsDay);
    const pv::Value result = CopyNANDInfoWithOptions(1);

    const std::vector<SentEvent> events = sent();
    // The checks below index into this list, so a wrong count or order has to end the test here.
    // Index 0 holds the counters, 1 the histograms, 2 to 4 the MSPs, 5 the storage statistics, and
    // the views begin at 6.
    ASSERT_EQ(names(events), eventsThenViews({kCounters, kHistograms, kMSP, kMSP, kMSP, kStats}));
    for (std::size_t i = 6; i < events.size(); ++i) {
        EXPECT_EQ(events[i].payload.keys(), documentFields(events[i].name)) << events[i].name;
    }

    // The FTL payloads, the last MSP's under "msp_index", the storage statistics.
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(result.get("hostWrites"), events[0].payload.get("hostWrites"));
    EXPECT_EQ(result.get("CacheDepthVsThroughput_255"), events[1].payload.get("CacheDepthVsThroughput_255"));
    EXPECT_EQ(result.get("msp_index"), events[4].payload);
    EXPECT_EQ(result.get("EAN_updateCount_FW"), events[5].payload.get("EAN_updateCount_FW"));
    // The probe past the last MSP records nothing; the views ask for the
    // device-level fields without an FTL dictionary, which records its message.
    EXPECT_EQ(std::string(GetAPIErrorMessage()), "gatherASPFTLOtherData: ftlDict is NULL");
    // The message is recorded while the views are prepared, yet the result carries it under both
    // keys. The error fields are therefore filled in after the views' step, and moving them
    // earlier would lose this message.
    EXPECT_EQ(result.get("com.zorva.NANDInfo.ErrorMessage"), pv::String(GetAPIErrorMessage()));
    EXPECT_EQ(result.get("ESR_APIErrorMessage"), pv::String(GetAPIErrorMessage()));

    EXPECT_EQ(lines(entryPointLines()), lines({
                                            "NANDInfo: CopyNANDInfoWithOptions: logging FTL data to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging FTL big views to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging MSP big view to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging StorageStats view to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging FTL smaller views to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: returning KX dictionary\n",
                                        }));
}

// Without bit zero the counters, the histograms and the views are not sent, and no dictionary
// comes back. The last log line is still expected, so it tells which branch ran and not what was
// returned.
TEST_F(Collection, OptionZeroOnAnAnalyticsDaySendsTheEveryDayEventsAndReturnsNone) {
    onDay(kAnalyticsDay);
    EXPECT_TRUE(CopyNANDInfoWithOptions(0).isNone());
    EXPECT_EQ(names(sent()), kEveryDayEvents);
    EXPECT_EQ(lines(entryPointLines()), lines({
                                            "NANDInfo: CopyNANDInfoWithOptions: logging FTL data to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging MSP big view to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: logging StorageStats view to KX\n",
                                            "NANDInfo: CopyNANDInfoWithOptions: returning KX dictionary\n",
                                        }));
}

TEST_F(Collection, AnAggregationDayReturnsTheLegacyDictionaryWhateverBitZeroSays) {
    for (std::int32_t options : {0, 1}) {
        SCOPED_TRACE(options);
        // A fresh device for each pass keeps the first pass's events and log lines out of the
        // second one's exact comparisons.
        load({});
        onDay(kAggregationDay);
        const pv::Value result = CopyNANDInfoWithOptions(options);
        // This second query runs before the events and log lines are compared, so it also shows
        // that CopyNANDInfo sends no event and writes no entry point line of its own.
        EXPECT_EQ(result, CopyNANDInfo());
        // Guards the equality above: two failed queries could also compare equal, but they would
        // not hold this key.
        EXPECT_TRUE(result.contains("com.zorva.NANDInfo.NumLogicalWrites"));
        EXPECT_EQ(names(sent()), kEveryDayEvents);
        EXPECT_EQ(lines(entryPointLines()), lines({
                                                "NANDInfo: CopyNANDInfoWithOptions: logging MSP big view to KX\n",
                                                "NANDInfo: CopyNANDInfoWithOptions: logging StorageStats view to KX\n",
                                                "NANDInfo: CopyNANDInfoWithOptions: obtaining FTL data for SUMD\n",
                                                "NANDInfo: CopyNANDInfoWithOptions: returning SUMD dictionary\n",
                                            }));
        // TearDown sees just the last device, so the one from the first pass has to be checked
        // before load replaces it.
        expectNoLeftoverHandles(*device);
    }
}

TEST_F(Collection, OptionTwoSendsTheThreeFamiliesOnAnyDayWithoutTheViews) {
    for (std::int64_t day : {kAnalyticsDay, kAggregationDay}) {
        SCOPED_TRACE(day);
        load({});
        onDay(day);
        const pv::Value result = CopyNANDInfoWithOptions(2);
        const std::vector<SentEvent> events = sent();
        ASSERT_EQ(names(events), (std::vector<std::string>{kCounters, kHistograms, kMSP, kMSP, kMSP, kStats}));
        // Rebuilds the expected result from what was sent: the FTL and storage fields side by
        // side, and the last MSP's payload nested under "msp_index". Comparing whole dictionaries
        // makes a field from elsewhere fail the test.
        pv::Value merged = pv::Dictionary();
        for (const SentEvent& e : {events[0], events[1], events[5]}) {
            for (const auto& [key, value] : e.payload.entries()) merged.set(key, value);
        }
        merged.set("msp_index", events[4].payload);
        EXPECT_EQ(result, merged);
        EXPECT_EQ(entryPointLines(), (std::vector<std::string>{"NANDInfo: CopyNANDInfoWithOptions: testing ...\n"}));
        expectNoLeftoverHandles(*device);
    }
}

TEST_F(Collection, ViewsCarryTheLegacyValuesAndTheirOwnRules) {
    // The preference is set before the device is installed, so that "DemoMode" reads 1 and cannot
    // be mistaken for the zero given to a field without a value.
    load([](sim::Device& d) { d.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(true)); });
    onDay(kAnalyticsDay);
    // The expected values are taken from the same device at the same clock time as the call under
    // test. The none passed for the FTL dictionary matches how the views ask for these figures.
    const pv::Value legacy = CopyNANDInfo();
    const pv::Value figures = gatherASPFTLOtherData(pv::Value());
    CopyNANDInfoWithOptions(1);

    std::map<std::string, pv::Value> views;
    for (const SentEvent& e : sent()) views[e.name] = e.payload;
    // The map is keyed by event name, so the three MSP events collapse into one. That leaves four
    // family names besides the views.
    ASSERT_EQ(views.size(), 4 + kKavixViewCount);

    const pv::Value first = views[std::string(kKavixEvents[0])];
    EXPECT_EQ(first.get("DemoMode"), pv::I64(1));
    // Both fields are mapped to the same legacy key, so they must agree. The next fields show that
    // the key's spelling decides the value, and that a key missing from the legacy dictionary
    // gives zero.
    EXPECT_EQ(first.get("DriverVersion"), first.get("DemoMode"));
    EXPECT_EQ(first.get("Error"), pv::String("empty"));
    EXPECT_EQ(first.get("eadsBeforeErasure50000"), legacy.get("com.zorva.NANDInfo.ReadsBeforeErasure50000"));
    EXPECT_EQ(first.get("command_q_flush_in_usec"), pv::I32(0));

    const pv::Value second = views[std::string(kKavixEvents[1])];
    // The capacity is multiplied by 1024 in 64 bits: 128 becomes 131072. The free figure is
    // multiplied before it is divided by 10000, so 2500 gives 2500 * 131072 / 10000 = 32768;
    // dividing first would round it down to zero.
    const std::int64_t capacity = std::int64_t{figures.get(kESR_DQ_Capacity_GB).asI32()} * 1024;
    // With a capacity of zero both disk fields would be zero and the checks below would prove
    // little.
    ASSERT_GT(capacity, 0);
    EXPECT_EQ(second.get("DiskUsageUserTotalBlocks"), pv::I64(capacity));
    EXPECT_EQ(second.get("DiskUsageUserBlocksFree"),
              pv::I64(figures.get(kESR_DQ_Diskfullness_BP).asI32() * capacity / 10000));
    EXPECT_EQ(second.get("ErrorMessage"), pv::String("empty"));
    EXPECT_EQ(second.get("maxMemLowDuration"), legacy.get("com.zorva.NANDInfo.maxMemExtremeDuration"));

    EXPECT_EQ(views[std::string(kKavixEvents[2])].get("NumLogicalWrites"),
              legacy.get("com.zorva.NANDInfo.NumLogicalWrites"));
    EXPECT_EQ(views[std::string(kKavixEvents[3])].get("TotalPurgeableBytes"),
              legacy.get("com.zorva.NANDInfo.CacheDelete.TotalPurgeableBytes"));
    // Index 27 is the first of the four throughput views, and field63 is its last field, so this
    // checks the end of its 64-field range.
    EXPECT_EQ(views[std::string(kKavixEvents[27])].get("field63"),
              legacy.get("com.zorva.NANDInfo.CacheDepthVsThroughput63"));
    EXPECT_EQ(views[std::string(kKavixEvents[34])].get("VMFreezer_NumPhysicalWrites"),
              pv::U64(figures.get(kESR_VMFreezer_bytesWritten).asU64()));

    const pv::Value msp = views[std::string(kKavixEvents[35])];
    // The count comes first because the loop below would pass on an empty payload. These fields
    // carry a marker instead of a legacy key, which is why they all read zero.
    ASSERT_EQ(msp.count(), 285u);
    for (const auto& [field, value] : msp.entries()) EXPECT_EQ(value, pv::I32(0)) << field;
}

TEST_F(Collection, WithoutAControllerTheViewsReportTheFailedLegacyQuery) {
    // The clock stands at noon of day 20807 and the identifier begins with 7, so this is an
    // analytics day and the views are due. Analytics must be available, or nothing would be sent
    // to look at.
    const std::string profile = R"({"name": "no flash controller",
        "clock": {"now": "2026-12-20T12:00:00Z"},
        "kernel": {"kern.bootsessionuuid": "7F1C2B9A-4D3E-4B8A-9C61-2E5F0A7D3B14"},
        "analytics": {"available": true}})";
    device = loadProfileOrFail(profile);
    ASSERT_TRUE(device);
    device->install();

    CopyNANDInfoWithOptions(1);
    std::map<std::string, pv::Value> views;
    for (const SentEvent& e : sent()) views[e.name] = e.payload;
    // A failed legacy query does not hold the views back: each one is still sent once, with the
    // failure in the error fields of the first two and zero in fields that have no value.
    for (std::string_view view : kKavixEvents) EXPECT_EQ(views.count(std::string(view)), 1u) << view;
    EXPECT_EQ(views[std::string(kKavixEvents[0])].get("Error"), pv::String("1"));
    EXPECT_EQ(views[std::string(kKavixEvents[1])].get("ErrorMessage"), pv::String("Unable to parse buffer"));
    EXPECT_EQ(views[std::string(kKavixEvents[2])].get("NumLogicalWrites"), pv::I32(0));
}

// A family that fails does not stop the next one, as the pairs of log lines show. With nothing
// contributed by any family, option one returns none. The message is that of the first failure,
// since later ones do not replace it.
TEST_F(Collection, WithoutSendLazilyEachFamilyFailsAndNothingIsSent) {
    load([](sim::Device& d) { d.setMember("analytics", pv::Value()); });
    onDay(kAnalyticsDay);
    EXPECT_TRUE(CopyNANDInfoWithOptions(1).isNone());
    EXPECT_TRUE(sent().empty());
    EXPECT_STREQ(GetAPIErrorMessage(), "createAndLogNANDFieldsToKavix: Unable call KX API AnalyticsSendEventLazy");
    EXPECT_EQ(lines(entryPointLines()),
              lines({
                  "NANDInfo: CopyNANDInfoWithOptions: logging FTL data to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: logging FTL big views to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: Unable to log FTL Fields to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: logging MSP big view to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: Unable to log MSP Fields to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: logging StorageStats view to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: Unable to log StorageStats Fields to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: logging FTL smaller views to KX\n",
                  "NANDInfo: CopyNANDInfoWithOptions: returning KX dictionary\n",
              }));
}

// In this mode the payload builders wait until flush, long after the call has returned. They must
// own copies of what they use, because references to the call's locals would be dangling by then.
TEST_F(Collection, ViewPayloadsAskedForLaterCarryTheValuesOfTheCall) {
    load([](sim::Device& d) {
        d.setMember("analytics",
                    pv::Dictionary({{"available", pv::Bool(true)}, {"builderTiming", pv::String("later")}}));
    });
    onDay(kAnalyticsDay);
    const pv::Value legacy = CopyNANDInfo();
    CopyNANDInfoWithOptions(1);
    EXPECT_TRUE(sent().empty());

    // The builders run with no platform to reach: they have what they need.
    platform::setCurrent(nullptr);
    device->analytics().flush();
    const std::vector<SentEvent> events = sent();
    ASSERT_EQ(names(events), eventsThenViews({kCounters, kHistograms, kMSP, kMSP, kMSP, kStats}));
    // Six family events come first, so the third view is at index 6 + 2.
    const pv::Value third = events[6 + 2].payload;
    EXPECT_EQ(third.get("NumLogicalWrites"), legacy.get("com.zorva.NANDInfo.NumLogicalWrites"));
    EXPECT_EQ(third.keys(), documentFields(kKavixEvents[2]));
}

}  // namespace
