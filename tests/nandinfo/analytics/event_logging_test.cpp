// Analytics event logging: which families each type sends, what each payload
// may carry, what the caller gets back, the system-log lines, and that the
// payloads survive whatever time the service asks for them.
#include "nandinfo/analytics/event_logging.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../controller/controller_fixture.hpp"
#include "nandinfo/analytics/event_fields.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "synthetic/plausible_values.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "pv/json.hpp"
#include "support/sent_events.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;

constexpr std::uint32_t kStatsCommand = 13;
constexpr std::uint32_t kMSPCommand = 221;
// Held in 64 bits so that the products below do not wrap: 32768 * kMiB is 2^35, which 32 bits
// cannot hold.
constexpr std::uint64_t kMiB = 1u << 20;

// Full event names, used both to tell the simulated service what to decline and to compare with
// the names read back. The log lines also print a shorter form without the leading part, so those
// texts are spelled out in the tests.
const std::string kCounters(kEventName_massStorage_NANDInfo_FTLCounters_1);
const std::string kHistograms(kEventName_massStorage_NANDInfo_FTLHistograms_1);
const std::string kMSP(kEventName_massStorage_NANDInfo_MSPCounters_1);
const std::string kStats(kEventName_massStorage_NANDInfo_StorageStats_1);

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class EventLogging : public controller_test::ControllerTest {
protected:
    // A controller with a full FTL buffer and two MSPs, on a device whose
    // analytics service takes every event at once.
    void SetUp() override {
        ControllerTest::SetUp();
        device.setAnswer("DiskUsage", pv::Dictionary({{"totalDiskCapacity", pv::U64(32768 * kMiB)},
                                                      {"totalDataAvailable", pv::U64(8000 * kMiB)},
                                                      {"amountDataAvailable", pv::U64(8000 * kMiB)}}));
        // Comes back as ESR_storeDemoMode, an I32 of 1, in the counters event of the type 0 test.
        device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(true));
        driver = addController("ZorvaANS3NVMeController");
        // The two commands are answered differently: one buffer for the FTL statistics, a list
        // with one buffer per MSP for the other. The MSP buffers use different seeds, 10 and 11,
        // so that a payload mixing up the two MSPs can be noticed.
        driver->setTunnel(kStatsCommand, text(plausibleFTLBuffer(1)));
        driver->setTunnelList(kMSPCommand, {text(plausibleMSPBuffer(10)), text(plausibleMSPBuffer(11))});
        auto ean = addEan();
        for (std::uint32_t image : {0x64424943u, 0x644C5448u}) ean->setImageSize(image, 1048576);  // 'dBIC', 'dLTH'
        for (std::uint32_t image : {0x64424943u, 0x644C5448u, 0x64436667u, 0x66436667u, 0x6E656677u, 0x4C50454Du})
            ean->setUpdateCount(image, 3);
        // Differs from the 3 given to the other images, so that EAN_updateCount_FW reading 14
        // shows that the count came from this image.
        ean->setUpdateCount(0x69667731, 14);  // 'ifw1'
        analytics("now");
    }

    // Sets when the service asks for payloads ("now", "later" or "never") and which event names it
    // refuses. All three keys are written on every call, so leaving out `declined` stores an empty
    // list. Tests call it again to override what SetUp chose.
    void analytics(std::string_view timing, std::vector<std::string_view> declined = {}) {
        pv::Value names = pv::Array();
        for (std::string_view name : declined) names.append(pv::String(name));
        device.setMember("analytics", pv::Dictionary({{"available", pv::Bool(true)},
                                                      {"declined", names},
                                                      {"builderTiming", pv::String(timing)}}));
    }

    // The events file, line by line, parsed back.
    std::vector<SentEvent> sent() const { return sentEvents(device); }
    static std::vector<std::string> names(const std::vector<SentEvent>& events) { return eventNames(events); }

    // The system-log lines of the event logging, in order.
    std::vector<std::string> eventLogLines() const {
        std::vector<std::string> out;
        for (const sim::LogLine& line : device.logs().lines()) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // Lines that other code writes to the system log are skipped, so the tests can compare
            // the whole list exactly.
            if (line.channel != "syslog" || line.text.rfind("NANDInfo: createAndLog", 0) != 0) continue;
            EXPECT_EQ(line.level, "notice") << line.text;
            out.push_back(line.text);
        }
        return out;
    }

    // The count check keeps the loop from passing on an empty payload. It asks for more than two
    // because an MSP payload gets msp_index and total_nof_msps on top of its counters, and those
    // two alone would prove nothing.
    static void expectOnlyFieldsOf(KavixEvent event, const pv::Value& payload) {
        EXPECT_GT(payload.count(), 2u);
        for (const std::string& key : payload.keys()) EXPECT_TRUE(kavixEventHasField(event, key)) << key;
    }

    std::shared_ptr<sim::NandControllerDriver> driver;
};

TEST_F(EventLogging, TypesOtherThanZeroToThreeSendNothing) {
    // 4 is the first value past the valid range and 0xFFFFFFFF the largest a 32-bit type can hold.
    // The result is none rather than an empty dictionary, the driver is never called, and the
    // error message stays "NA".
    for (std::uint32_t type : {4u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(createAndLogNANDFieldsToKavix(type).isNone()) << type;
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(eventLogLines().empty());
    EXPECT_TRUE(driver->calls().empty());
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

TEST_F(EventLogging, WithoutSendLazilyNothingIsGatheredOrSent) {
    // Replaces the setting made in SetUp. The empty call list below shows that availability is
    // checked before any gathering, for each of the four types, and that even the "enabled" log
    // line is not reached.
    device.setMember("analytics", pv::Dictionary({{"available", pv::Bool(false)}}));
    for (std::uint32_t type : {0u, 1u, 2u, 3u}) EXPECT_TRUE(createAndLogNANDFieldsToKavix(type).isNone()) << type;
    EXPECT_STREQ(GetAPIErrorMessage(), "createAndLogNANDFieldsToKavix: Unable call KX API AnalyticsSendEventLazy");
    EXPECT_TRUE(driver->calls().empty());
    EXPECT_TRUE(eventLogLines().empty());
}

TEST_F(EventLogging, EachMSPIsAnEventAndTheResultKeepsTheLastUnderMspIndex) {
    const pv::Value result = createAndLogNANDFieldsToKavix(2);

    const std::vector<SentEvent> events = sent();
    ASSERT_EQ(names(events), (std::vector<std::string>{kMSP, kMSP}));
    // Gathered separately from the same device, as a reference to compare the sent payloads with.
    // Its entries are keyed by the MSP's index as text, "0" and "1", matching the order of the
    // events.
    const pv::Value source = CopyWhitelistedNANDMSPInfo(0);
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const pv::Value& payload = events[i].payload;
        EXPECT_EQ(payload.get("msp_index"), pv::String(std::to_string(i)));
        EXPECT_EQ(payload.get("total_nof_msps"), pv::U64(2));
        expectOnlyFieldsOf(KavixEvent::MSPCounters, payload);
        // Every listed field of that MSP's own counters, the device-level
        // derived fields included, and nothing of the other MSP's.
        const pv::Value counters = source.get(std::to_string(i));
        std::size_t listed = 0;
        for (const auto& [key, value] : counters.entries()) {
            if (!kavixEventHasField(KavixEvent::MSPCounters, key)) continue;
            ++listed;
            EXPECT_EQ(payload.get(key), value) << key;
        }
        // The 2 stands for msp_index and total_nof_msps, which are added to the counters. Together
        // with the per-key comparison above, the exact count rules out any extra field.
        EXPECT_EQ(payload.count(), listed + 2);
        EXPECT_EQ(payload.get("ESR_DQ_Capacity_GB"), pv::U32(64));
    }
    // Both payloads are stored under the same key, so the second replaces the first and only
    // events[1] is left in the result.
    EXPECT_EQ(result.keys(), (std::vector<std::string>{"msp_index"}));
    EXPECT_EQ(result.get("msp_index"), events[1].payload);
    // One "enabled" line opens the walk, each MSP adds its own result line, and one "completed"
    // line carries the total.
    EXPECT_EQ(eventLogLines(),
              (std::vector<std::string>{
                  "NANDInfo: createAndLogMSPFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.MSPCounters_1 "
                  "enabled=1\n",
                  "NANDInfo: createAndLogMSPFieldsToKavixForEvent: SUCCESS in logging "
                  "massStorage_NANDInfo_MSPCounters_1 using AnalyticsSendEventLazy\n",
                  "NANDInfo: createAndLogMSPFieldsToKavixForEvent: SUCCESS in logging "
                  "massStorage_NANDInfo_MSPCounters_1 using AnalyticsSendEventLazy\n",
                  "NANDInfo: createAndLogMSPFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.MSPCounters_1 "
                  "completed (total_nof_msps:2)\n",
              }));
    expectNoLeftoverHandles(device);
}

TEST_F(EventLogging, DeclinedMSPEventsAreFailuresButTheWalkGoesOn) {
    // Ten MSPs: the walk never meets a failing one, whose message would come first.
    std::vector<std::string> buffers;
    for (std::uint64_t seed = 0; seed < 10; ++seed) buffers.push_back(text(plausibleMSPBuffer(seed)));
    // Takes the place of the two buffers from SetUp, hence the ten failure lines and the total of
    // 10 expected below.
    driver->setTunnelList(kMSPCommand, buffers);
    analytics("now", {kMSP});
    const pv::Value result = createAndLogMSPFieldsToKavixForEvent();
    // A refusal still returns a dictionary, an empty one, unlike the none returned when the
    // service is unavailable.
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(result.count(), 0u);
    EXPECT_TRUE(sent().empty());
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "createAndLogMSPFieldsToKavixForEvent: AnalyticsSendEventLazy failed to log to KX");
    const std::string failed =
        "NANDInfo: createAndLogMSPFieldsToKavixForEvent: FAILED to log massStorage_NANDInfo_MSPCounters_1 using "
        "AnalyticsSendEventLazy\n";
    std::vector<std::string> expected{
        "NANDInfo: createAndLogMSPFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.MSPCounters_1 enabled=0\n"};
    // "enabled=0" does not stop the walk: every MSP is still tried and logs its own failure. The
    // closing total counts the MSPs met, not the events accepted, so it reads 10 although nothing
    // was sent.
    expected.insert(expected.end(), 10, failed);
    expected.push_back(
        "NANDInfo: createAndLogMSPFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.MSPCounters_1 completed "
        "(total_nof_msps:10)\n");
    EXPECT_EQ(eventLogLines(), expected);
}

TEST_F(EventLogging, ADeclinedCountersEventLeavesOnlyTheHistogramFields) {
    // Type 1 covers both FTL families. Refusing the first must not keep the second from being
    // sent, and the refused payload must stay out of the result.
    analytics("now", {kCounters});
    const pv::Value result = createAndLogNANDFieldsToKavix(1);

    const std::vector<SentEvent> events = sent();
    ASSERT_EQ(names(events), (std::vector<std::string>{kHistograms}));
    expectOnlyFieldsOf(KavixEvent::FTLHistograms, result);
    // With one event accepted, the merged result has a single source and equals that payload
    // exactly.
    EXPECT_EQ(result, events[0].payload);
    EXPECT_TRUE(result.contains("CacheDepthVsThroughput_255"));
    EXPECT_FALSE(result.contains("hostWrites"));  // a counters field
    EXPECT_EQ(eventLogLines(),
              (std::vector<std::string>{
                  "NANDInfo: createAndLogFTLFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.FTLCounters_1 "
                  "enabled=0\n",
                  "NANDInfo: createAndLogFTLFieldsToKavixForEvent: FAILED to log massStorage_NANDInfo_FTLCounters_1 "
                  "using AnalyticsSendEventLazy\n",
                  "NANDInfo: createAndLogFTLFieldsToKavixForEvent: com.zorva.massStorage.NANDInfo.FTLHistograms_1 "
                  "enabled=1\n",
                  "NANDInfo: createAndLogFTLFieldsToKavixForEvent: SUCCESS in logging "
                  "massStorage_NANDInfo_FTLHistograms_1 using AnalyticsSendEventLazy\n",
              }));
}

TEST_F(EventLogging, TypeZeroSendsEveryFamilyAndReturnsTheMergedPayloads) {
    const pv::Value result = createAndLogNANDFieldsToKavix(0);

    const std::vector<SentEvent> events = sent();
    ASSERT_EQ(names(events), (std::vector<std::string>{kCounters, kHistograms, kMSP, kMSP, kStats}));
    // Runs parallel to the list of names just checked, so kinds[i] describes events[i]. The order
    // is counters, histograms, the two MSPs, then storage statistics.
    const KavixEvent kinds[] = {KavixEvent::FTLCounters, KavixEvent::FTLHistograms, KavixEvent::MSPCounters,
                                KavixEvent::MSPCounters, KavixEvent::StorageStats};
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].name);
        expectOnlyFieldsOf(kinds[i], events[i].payload);
        // Whitelisted but in no event's list: never sent.
        EXPECT_FALSE(events[i].payload.contains("ESR_APIErrorMessage"));
        // MSP fields are not merged into the top level of the result; they sit in the dictionary
        // under msp_index, which is checked separately below.
        if (kinds[i] == KavixEvent::MSPCounters) continue;
        // Read back from the file with the types they were sent with.
        for (const auto& [key, value] : events[i].payload.entries()) EXPECT_EQ(result.get(key), value) << key;
    }
    EXPECT_EQ(events[0].payload.get("ESR_storeDemoMode"), pv::I32(1));
    EXPECT_EQ(events[4].payload.get("EAN_updateCount_FW"), pv::U64(14));
    // events[3] is the second MSP. The first one, events[2], was sent but is no longer in the
    // result.
    EXPECT_EQ(result.get("msp_index"), events[3].payload);
    EXPECT_FALSE(result.contains("ESR_APIErrorMessage"));
    // The result is the union of what was sent, the MSPs folded into one key.
    std::set<std::string> sentKeys{"msp_index"};
    // Indexes 2 and 3 are left out because they are the MSP events, represented by the msp_index
    // entry already in the set.
    for (std::size_t i : {0, 1, 4}) {
        for (const std::string& key : events[i].payload.keys()) sentKeys.insert(key);
    }
    const std::vector<std::string> resultKeys = result.keys();
    // Compared as sets because the order of the keys does not matter here, only that none is
    // missing or extra.
    EXPECT_EQ(std::set<std::string>(resultKeys.begin(), resultKeys.end()), sentKeys);
    expectNoLeftoverHandles(device);
}

TEST_F(EventLogging, StorageStatisticsLogLines) {
    pv::Value result = createAndLogNANDFieldsToKavix(3);
    ASSERT_EQ(names(sent()), (std::vector<std::string>{kStats}));
    expectOnlyFieldsOf(KavixEvent::StorageStats, result);
    // The log is not cleared between the two calls, so the list below holds an accepted run
    // followed by a refused one, two lines each.
    analytics("now", {kStats});
    const pv::Value declined = createAndLogNANDFieldsToKavix(3);
    ASSERT_TRUE(declined.isDictionary());
    EXPECT_EQ(declined.count(), 0u);
    EXPECT_EQ(eventLogLines(),
              (std::vector<std::string>{
                  "NANDInfo: createAndLogStorageStatsToKavixForEvent: com.zorva.massStorage.NANDInfo.StorageStats_1 "
                  "enabled=1\n",
                  "NANDInfo: createAndLogStorageStatsToKavixForEvent: SUCCESS in logging "
                  "massStorage_NANDInfo_StorageStats_1 using AnalyticsSendEventLazy\n",
                  "NANDInfo: createAndLogStorageStatsToKavixForEvent: com.zorva.massStorage.NANDInfo.StorageStats_1 "
                  "enabled=0\n",
                  "NANDInfo: createAndLogStorageStatsToKavixForEvent: FAILED to log "
                  "massStorage_NANDInfo_StorageStats_1 using AnalyticsSendEventLazy\n",
              }));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");  // only MSP refusals are library errors
}

TEST_F(EventLogging, PayloadsBuiltLaterAreTheOnesPreparedWhateverTheCallerDoesToTheResult) {
    analytics("later");
    pv::Value result = createAndLogNANDFieldsToKavix(0);
    EXPECT_TRUE(sent().empty());
    // The five are counters, histograms, two MSPs and storage statistics: all accepted, but none
    // written to the events file yet.
    EXPECT_EQ(device.analytics().pending(), 5u);
    // The copy has to be deep and made before the edits below, because they reach into the nested
    // MSP dictionary as well as the top level. Comparing with `result` afterwards would compare
    // with the edited values.
    const pv::Value before = result.deepCopy();

    // What a caller might do with its dictionary before the service asks.
    result.get("msp_index").set("msp_index", pv::String("changed"));
    result.set("hostWrites", pv::U64(0));
    result.set("ESR_APIErrorMessage", pv::String("NA"));

    // Only now are the waiting payloads asked for. They must show the values from the time of the
    // call, so a payload that shared storage with the returned dictionary would fail the checks
    // that follow.
    device.analytics().flush();
    const std::vector<SentEvent> events = sent();
    ASSERT_EQ(names(events), (std::vector<std::string>{kCounters, kHistograms, kMSP, kMSP, kStats}));
    // The last MSP's payload is the one the result held, so it is the one that the edit to
    // msp_index could have reached.
    EXPECT_EQ(events[3].payload, before.get("msp_index"));
    EXPECT_EQ(events[0].payload.get("hostWrites"), before.get("hostWrites"));
    EXPECT_FALSE(events[0].payload.contains("ESR_APIErrorMessage"));
}

TEST_F(EventLogging, PayloadsNeverAskedForAreStillTakenEvents) {
    analytics("never");
    const pv::Value result = createAndLogNANDFieldsToKavix(0);
    EXPECT_TRUE(sent().empty());
    // Zero here, unlike the 5 with "later": the events are accepted but no payload is waiting. The
    // result is filled all the same, since it depends on the service taking the event and not on
    // the payload being asked for.
    EXPECT_EQ(device.analytics().pending(), 0u);
    EXPECT_TRUE(result.contains("hostWrites"));
    EXPECT_TRUE(result.contains("CacheDepthVsThroughput_0"));
    EXPECT_TRUE(result.contains("EAN_updateCount_FW"));
    EXPECT_EQ(result.get("msp_index").get("msp_index"), pv::String("1"));
}

}  // namespace
