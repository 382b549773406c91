// The health summaries built from a controller's FTL counters: group maxima
// read as signed 32-bit values, copied counters, what each audience sees, the
// number types, and what is left when the counters cannot be had.
//
// The FTL counters are cached for the life of the process, so every case that
// needs other counters is a test (and a process) of its own.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nandinfo/controller/controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

using Counters = std::vector<std::pair<std::string, std::vector<std::uint64_t>>>;
using Keys = std::vector<std::string>;

// Ids are looked up by name in the library's own key table, so the cases carry no numeric ids. An
// unknown name records a failure without stopping the test; the returned 0 only lets the helper
// finish a buffer for a test that has already failed.
std::uint32_t keyId(const std::string& name) {
    for (const StatsBufferKey& key : statsBufferKeys()) {
        if (key.name() == name) return key.id;
    }
    ADD_FAILURE() << "no FTL key " << name;
    return 0;
}

// A statistics buffer holding only these records, then the end marker.
std::string ftlBuffer(const Counters& counters) {
    std::vector<std::uint8_t> out;
    for (const auto& [name, values] : counters) {
        // A record the encoder rejects fails the test here, instead of showing up later as a
        // counter that seems absent.
        EXPECT_TRUE(appendCounterRecord(out, keyId(name), values));
    }
    appendCounterEndMarker(out);
    // The bytes are copied by range, so zero bytes inside the records survive; a C-string
    // conversion would stop at the first one.
    return {out.begin(), out.end()};
}

// The twelve end-to-end error counters, all 1 but one.
std::vector<std::uint64_t> e2eCounters(std::size_t at, std::uint64_t value) {
    // The other eleven hold 1 and not 0, so their maximum can be told from the zero start: with
    // 0xFFFFFFFE at index 0 the expected maximum is 1. at() throws for an index of 12 or more.
    std::vector<std::uint64_t> run(12, 1);
    run.at(at) = value;
    return run;
}

const std::string kMaxPercentUsed(kNANDHealthInfoMaxPercentUsed);
const std::string kMaxE2EErrors(kNANDHealthInfoMaxE2EErrors);
const std::string kHostReadErrors(kNANDHealthInfoHostReadErrors);
const std::string kNumGrownBadBlocks(kNANDHealthInfoNumGrownBadBlocks);
const std::string kSpareAvailablePercent(kNANDHealthInfoSpareAvailablePercent);
const std::string kIsNANDRefurbishable(kNANDHealthInfoIsNANDRefurbishable);
const std::string kIsNANDRetirable(kNANDHealthInfoIsNANDRetirable);

class HealthSummary : public ControllerTest {
protected:
    // Command 13 on the added controller answers with these counters. Call this before the first
    // query that can succeed, because the counters read then stay cached; a query that fails for
    // want of a controller may come earlier.
    void useCounters(const Counters& counters) {
        addController("ZorvaANS3NVMeController")->setTunnel(13, ftlBuffer(counters));
    }
};

// --- group maxima -----------------------------------------------------------

struct GroupCase {
    const char* name;
    Counters counters;
    // The expected results are 64 bits wide because the summary stores the maxima as I64, although
    // it reads the counters as 32-bit values.
    std::int64_t percentUsed, e2eErrors, hostReadErrors;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure, in
// place of the raw bytes of the struct.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class HealthGroups : public HealthSummary, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(HealthGroups, AreSigned32BitMaximaFromZeroStoredAsI64) {
    useCounters(GetParam().counters);
    const pv::Value health = gatherNANDHealthInfo();
    EXPECT_EQ(health.get(kMaxPercentUsed), pv::I64(GetParam().percentUsed));
    EXPECT_EQ(health.get(kMaxE2EErrors), pv::I64(GetParam().e2eErrors));
    EXPECT_EQ(health.get(kHostReadErrors), pv::I64(GetParam().hostReadErrors));
    // The message stays NA in the cases with absent counters too: a missing counter counts as
    // zero, not as an error.
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// In the first case the maxima are max(12, 40, 7) = 40, 9 over eleven ones, and max(3, 8) = 8. In
// the negative case 0xFFFFFFFF reads as -1 and 0x80000000 as the lowest 32-bit value, so both lose
// to the starting zero, while the -2 among the end-to-end counters leaves the ones to win. In the
// last case 0x100000005 is cut to 5, which still beats 4; compared in full width it would have
// given a far larger number.
INSTANTIATE_TEST_SUITE_P(
    Cases, HealthGroups,
    ::testing::Values(
        GroupCase{"LargestOfEachGroup",
                  {{"fwUpdatesPercentUsed", {12}},
                   {"slcPercentUsed", {40}},
                   {"percentUsed", {7}},
                   {"E2EDPErrorCounters", e2eCounters(11, 9)},
                   {"ueccReads", {3}},
                   {"raidSmartErrors", {8}}},
                  40,
                  9,
                  8},
        GroupCase{"AbsentCountersGiveZero", {{"slcPercentUsed", {5}}}, 5, 0, 0},
        GroupCase{"NegativeValuesNeverGoBelowZero",
                  {{"percentUsed", {0xFFFFFFFFu}},
                   {"ueccReads", {0x80000000u}},
                   {"E2EDPErrorCounters", e2eCounters(0, 0xFFFFFFFEu)}},
                  0,
                  1,
                  0},
        GroupCase{"OnlyTheLow32BitsCount", {{"percentUsed", {0x100000005ull}}, {"slcPercentUsed", {4}}}, 5, 0, 0}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

// --- copied counters and the three audiences ----------------------------------

const Counters kHealthyCounters = {
    {"numGrownBad", {0x1'0000'0007ull}},  // copied whole, not read as 32 bits
    {"spareAvailablePercent", {96}},           {"percentUsed", {3}},
    {"E2EDPErrorCounters", e2eCounters(4, 2)}, {"ueccReads", {1}},
};

TEST_F(HealthSummary, CopiedCountersKeepTheirFTLNumbers) {
    useCounters(kHealthyCounters);
    const pv::Value health = gatherNANDHealthInfo();
    // The order comes from the summary, not from the buffer: numGrownBad is the first record
    // written, yet its key is fourth.
    EXPECT_EQ(health.keys(),
              (Keys{kMaxPercentUsed, kMaxE2EErrors, kHostReadErrors, kNumGrownBadBlocks, kSpareAvailablePercent}));
    // Cut to 32 bits this would read 7, so the value tells a whole copy from a narrowed one.
    // Copied counters stay unsigned, unlike the maxima.
    EXPECT_EQ(health.get(kNumGrownBadBlocks), pv::U64(0x1'0000'0007ull));
    EXPECT_EQ(health.get(kSpareAvailablePercent), pv::U64(96));
}

TEST_F(HealthSummary, EachAudienceSeesItsOwnKeys) {
    useCounters(kHealthyCounters);

    pv::Value service = CopyDravonNANDInfo();
    // The service view leaves out the spare percentage and adds its own flag and the error
    // message.
    EXPECT_EQ(service.keys(), (Keys{kMaxPercentUsed, kMaxE2EErrors, kHostReadErrors, kNumGrownBadBlocks,
                                    kIsNANDRefurbishable, "ESR_APIErrorMessage"}));
    EXPECT_EQ(service.get(kMaxE2EErrors), pv::I64(2));
    EXPECT_EQ(service.get(kIsNANDRefurbishable), pv::I32(1));
    EXPECT_EQ(service.get("ESR_APIErrorMessage"), pv::String("NA"));

    const pv::Value lab = CopyInternalLabNANDInfo();
    // The lab view keeps the spare percentage and has the retirable flag where the service view
    // has the refurbishable one. The flag is 1 here because 96 percent is spare.
    EXPECT_EQ(lab.keys(), (Keys{kMaxPercentUsed, kMaxE2EErrors, kHostReadErrors, kNumGrownBadBlocks,
                                kSpareAvailablePercent, kIsNANDRetirable, "ESR_APIErrorMessage"}));
    EXPECT_EQ(lab.get(kIsNANDRetirable), pv::I32(1));
    EXPECT_EQ(lab.get("ESR_APIErrorMessage"), pv::String("NA"));

    const pv::Value ota = CopyOTANANDInfo();
    // This view gets neither a flag nor the error message, so its reader cannot tell from it why a
    // counter is missing.
    EXPECT_EQ(ota.keys(), (Keys{kMaxPercentUsed, kMaxE2EErrors, kHostReadErrors, kNumGrownBadBlocks}));
    EXPECT_EQ(ota.get(kMaxPercentUsed), pv::I64(3));

    // Each query hands out a dictionary of its own.
    service.set("changed", pv::Bool(true));
    EXPECT_FALSE(CopyDravonNANDInfo().contains("changed"));
}

// Heavy wear, many bad blocks and no spare at all still give 1, so the flag must not be read as a
// judgement on the counters.
TEST_F(HealthSummary, ServiceSummaryIsRefurbishableWhateverTheCounters) {
    useCounters({{"numGrownBad", {5000}}, {"percentUsed", {250}}, {"spareAvailablePercent", {0}}});
    EXPECT_EQ(CopyDravonNANDInfo().get(kIsNANDRefurbishable), pv::I32(1));
}

struct RetirableCase {
    const char* name;
    Counters counters;
    std::int32_t retirable;
};

void PrintTo(const RetirableCase& c, std::ostream* os) { *os << c.name; }

class HealthRetirable : public HealthSummary, public ::testing::WithParamInterface<RetirableCase> {};

TEST_P(HealthRetirable, FollowsTheSpareAvailablePercentage) {
    useCounters(GetParam().counters);
    EXPECT_EQ(CopyInternalLabNANDInfo().get(kIsNANDRetirable), pv::I32(GetParam().retirable));
}

// The first two cases sit on either side of the threshold: 3 percent gives 0 and 4 percent gives
// 1. Without the counter the answer is 0, the same as for too little spare.
INSTANTIATE_TEST_SUITE_P(Cases, HealthRetirable,
                         ::testing::Values(RetirableCase{"Spare3", {{"spareAvailablePercent", {3}}}, 0},
                                           RetirableCase{"Spare4", {{"spareAvailablePercent", {4}}}, 1},
                                           // Read as signed 32 bits: all bits set is -1.
                                           RetirableCase{"SpareAllBitsSet", {{"spareAvailablePercent", {~0ull}}}, 0},
                                           RetirableCase{"NoSpareCounter", {{"percentUsed", {1}}}, 0}),
                         [](const ::testing::TestParamInfo<RetirableCase>& info) {
                             return std::string(info.param.name);
                         });

// --- without FTL counters ------------------------------------------------------

TEST_F(HealthSummary, WithoutAControllerOnlyTheFixedFieldsAndTheFirstErrorRemain) {
    // The result is an empty dictionary and not a null value, so callers can go on adding their
    // fixed fields to it.
    EXPECT_EQ(gatherNANDHealthInfo(), pv::Dictionary());
    const std::string firstError = "gatherASPFTLData: Could not get nand_exporter_t";
    EXPECT_STREQ(GetAPIErrorMessage(), firstError.c_str());

    // This query gathers again and fails again, and the message is still the first one. The
    // refurbishable flag is 1 even without counters, while the retirable flag below falls to 0.
    EXPECT_EQ(CopyDravonNANDInfo(),
              pv::Dictionary({{kIsNANDRefurbishable, pv::I32(1)}, {"ESR_APIErrorMessage", pv::String(firstError)}}));
    EXPECT_EQ(CopyInternalLabNANDInfo(),
              pv::Dictionary({{kIsNANDRetirable, pv::I32(0)}, {"ESR_APIErrorMessage", pv::String(firstError)}}));
    const pv::Value ota = CopyOTANANDInfo();
    ASSERT_TRUE(ota.isDictionary());
    EXPECT_EQ(ota.count(), 0u);
}

TEST_F(HealthSummary, AFailedStatisticsCommandReportsTheCommandsMessage) {
    // The controller is found, so the failure comes one stage later than without a controller,
    // when the command asks for the size of its data.
    addController("ZorvaANS3NVMeController");  // no buffer for command 13
    EXPECT_EQ(CopyDravonNANDInfo().get("ESR_APIErrorMessage"),
              pv::String("executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size"));
}

TEST_F(HealthSummary, ALaterSuccessStillCarriesTheEarlierFailure) {
    // This first query fails and records the message. The failure is not cached as a result, so
    // the query after useCounters reads the new counters; the recorded message is not cleared by
    // that success.
    EXPECT_FALSE(CopyDravonNANDInfo().contains(kMaxPercentUsed));
    useCounters({{"percentUsed", {17}}});
    const pv::Value service = CopyDravonNANDInfo();
    EXPECT_EQ(service.get(kMaxPercentUsed), pv::I64(17));
    EXPECT_EQ(service.get("ESR_APIErrorMessage"), pv::String("gatherASPFTLData: Could not get nand_exporter_t"));
}

// --- the key filter --------------------------------------------------------------

TEST(CreateFilteredDict, KeepsListedKeysInSourceOrderSharingTheValues) {
    const pv::Value shared = pv::Dictionary({{"inner", pv::I32(1)}});
    const pv::Value source =
        pv::Dictionary({{"a", pv::U64(1)}, {"b", shared}, {"c", pv::String("x")}, {"d", pv::Null()}});
    // Listed out of order, with a key the source lacks, a repeat and a non-string.
    const pv::Value keys = pv::Array(
        {pv::String("d"), pv::String("b"), pv::String("missing"), pv::String("b"), pv::I32(7), pv::String("a")});

    pv::Value filtered = CreateFilteredDict(source, keys);
    // "c" is not listed, "missing" has no entry to copy, the repeated "b" appears once and the
    // number 7 is skipped. A null value is still an entry, so "d" stays.
    EXPECT_EQ(filtered.keys(), (Keys{"a", "b", "d"}));
    EXPECT_TRUE(filtered.get("b").sameObject(shared));
    EXPECT_TRUE(filtered.get("d").isNull());

    // The filtered dictionary is a new object although its values are shared, so adding a key to
    // it leaves the source as it was.
    filtered.set("new", pv::I32(2));
    EXPECT_FALSE(source.contains("new"));
}

TEST(CreateFilteredDict, NoKeyListGivesTheSourceAndNoSourceAnEmptyDictionary) {
    const pv::Value source = pv::Dictionary({{"a", pv::U64(1)}});
    // No list at all means no filtering, and the source itself comes back, not a copy. An empty
    // list means that nothing is wanted.
    EXPECT_TRUE(CreateFilteredDict(source, pv::Value()).sameObject(source));
    EXPECT_EQ(CreateFilteredDict(source, pv::Array()), pv::Dictionary());

    // A missing source decides the result whether or not there is a key list: callers get an empty
    // dictionary, not the null source.
    for (const pv::Value& keys : {pv::Array({pv::String("a")}), pv::Value()}) {
        const pv::Value filtered = CreateFilteredDict(pv::Value(), keys);
        ASSERT_TRUE(filtered.isDictionary());
        EXPECT_EQ(filtered.count(), 0u);
    }
}

}  // namespace
