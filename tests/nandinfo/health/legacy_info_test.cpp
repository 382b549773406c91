// The legacy NAND info dictionary: entry order and number types, the keyMap
// translation, the folded partition and maintenance figures, CopyNANDInfo
// against the simulated controller, and the content-deletion query.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "nandinfo/controller/controller_fixture.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/health/key_map.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/loaded_legacy_stats.hpp"
#include "nandinfo/parsers/context_list.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;

// A context filled by hand, emptied when the test ends.
struct Context {
    LegacyStatsContext cxt{};
    explicit Context(const Pairs& pairs = {}) {
        // Names and values go through the library's own append, so the lists have the layout the
        // dictionary builder expects. A failed append fails the test.
        for (const auto& [name, value] : pairs) EXPECT_TRUE(detail::appendPair(cxt, {}, name, value));
    }
    // The appended nodes belong to the context, which is why copying is deleted: two copies would
    // hold the same list heads and release the same nodes twice.
    ~Context() { ASPReleaseContext(&cxt); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// The entries that every dictionary of a context holds, in order.
const std::vector<std::string> kSlotKeys = {
    "com.zorva.NANDInfo.ExportVersion",
    "com.zorva.NANDInfo.DriverVersion",
    "com.zorva.NANDInfo.DemoMode",
    "com.zorva.NANDInfo.NumVirtualBlocks",
    "com.zorva.NANDInfo.PagesPerVirtualBlock",
    "com.zorva.NANDInfo.BytesPerPage",
    "com.zorva.NANDInfo.NumLogicalReads",
    "com.zorva.NANDInfo.NumLogicalWrites",
    "com.zorva.NANDInfo.NumFreeVirtualBlocks",
    "com.zorva.NANDInfo.NumWearLevelOps",
    "com.zorva.NANDInfo.NumPhysicalReads",
    "com.zorva.NANDInfo.NumPhysicalWrites",
    "com.zorva.NANDInfo.NumPhysicalErases",
    "com.zorva.NANDInfo.NodesFree",
    "com.zorva.NANDInfo.NodesTotal",
    "com.zorva.NANDInfo.formatDaysSince2000",
    "com.zorva.NANDInfo.NumSleepOps",
    "com.zorva.NANDInfo.HighEnduranceBlockEraseCount",
    "com.zorva.NANDInfo.BlocksPerVirtualBlock",
    "com.zorva.NANDInfo.ReadsBeforeErasure0",
    "com.zorva.NANDInfo.ReadsBeforeErasure50000",
    "com.zorva.NANDInfo.ReadsBeforeErasure100000",
    "com.zorva.NANDInfo.ReadsBeforeErasure150000",
    "com.zorva.NANDInfo.ReadsBeforeErasure200000",
};
// These four close the entries built from a context and are present even when their counters are
// absent, with the value 0. The translated counters stand between them and the slot keys.
const std::vector<std::string> kMaintenanceKeys = {
    "com.zorva.NANDInfo.NumMaintenanceRequests",
    "com.zorva.NANDInfo.MaintenanceRequestsFailedRead",
    "com.zorva.NANDInfo.MaintenanceRequestsFailedProg",
    "com.zorva.NANDInfo.MaintenanceRequestsFailedErase",
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

using LegacyInfo = ControllerTest;

TEST_F(LegacyInfo, EntriesComeInOrderWithTheirNumberTypes) {
    // Slot values above the signed range show that the entries are signed.
    Context c(
        {{"uncleanBoots", 0xFFFFFFFFFFFFFFFFull}, {"userPartitionStart", 1000}, {"intermediatePartitionStart", 400}});
    LegacyStatsContext& s = c.cxt;
    s.exportVersion = 3;
    s.driverVersion = -1;
    // Stored as a signed 32-bit number, this comes out as -2.
    s.numVirtualBlocks = 0xFFFFFFFE;
    s.pagesPerVirtualBlock = 1536;
    s.bytesPerPage = 16384;
    s.hostReads = 1;
    // Only the top bit is set, so the signed 64-bit entry is the lowest value, INT64_MIN.
    s.hostWrites = 0x8000000000000000ull;
    s.numFreeVirtualBlocks = 3;
    s.wearLevMoves = 4;
    s.nandReads = 5;
    s.nandWrites = 6;
    s.bandErases = 7;
    s.IND_pool_free = 8;
    s.IND_pool_count = 9;
    // Three whole weeks of 604800 seconds plus one second less than a fourth. The expected 3 shows
    // that the part week is dropped and not rounded up.
    s.utilFormatTime = 946684800 + 3 * 604800 + 604799;
    s.numSleepOps = 10;
    s.maxHighEnduranceBlockErases = 11;
    s.blocksPerVirtualBlock = 8;
    for (int i = 0; i < 5; ++i) s.readCountHisto[i] = 100 + i;

    const pv::Value d = createNANDInfoDictionary(s, false);
    // The two partition starts do not appear under their own names; they fold into one size entry,
    // 1000 - 400 = 600, which follows the translated counter.
    EXPECT_EQ(d.keys(), concat({kSlotKeys,
                                {"com.zorva.NANDInfo.UncleanBoots", "com.zorva.NANDInfo.IntermediatePartitionSize"},
                                kMaintenanceKeys}));
    // The values stand in the order of the keys above: 24 slots, then uncleanBoots as -1, the
    // partition size and four maintenance zeros, 30 in all. The number types are part of the
    // check, since versions and geometry are I32 while counters are I64.
    const std::vector<pv::Value> values = {
        pv::I32(3),  pv::I32(-1),        pv::I64(0),   pv::I32(-2),  pv::I32(1536), pv::I32(16384),
        pv::I64(1),  pv::I64(INT64_MIN), pv::I64(3),   pv::I64(4),   pv::I64(5),    pv::I64(6),
        pv::I64(7),  pv::I64(8),         pv::I64(9),   pv::I64(3),   pv::I64(10),   pv::I64(11),
        pv::I32(8),  pv::I64(100),       pv::I64(101), pv::I64(102), pv::I64(103),  pv::I64(104),
        pv::I64(-1), pv::I64(600),       pv::I64(0),   pv::I64(0),   pv::I64(0),    pv::I64(0),
    };
    // The loop below indexes the entries by the expected length, so a shorter dictionary has to
    // stop the test here.
    ASSERT_EQ(d.count(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(d.entries()[i].second, values[i]) << d.entries()[i].first;
    }
}

TEST_F(LegacyInfo, StructuredLogLeavesOutVersionsAndDemoModeOnly) {
    // Demo mode is switched on so that its entry is 1 in the full dictionary; its absence from the
    // log is then a real omission and not a zero value.
    device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(true));
    Context c({{"numGrownBad", 2}, {"mspBootBlockReadFail1", 1}});
    c.cxt.exportVersion = 3;
    const pv::Value full = createNANDInfoDictionary(c.cxt, false);
    const pv::Value log = createNANDInfoDictionary(c.cxt, true);

    EXPECT_EQ(full.get(kNANDInfoDemoModeKey), pv::I64(1));
    std::vector<std::string> expected = full.keys();
    // The first three entries are the export version, the driver version and demo mode. Of the 29
    // entries here, 24 slots, one counter and four maintenance figures, 26 remain; the failed-read
    // counter is folded and has no entry.
    expected.erase(expected.begin(), expected.begin() + 3);
    EXPECT_EQ(log.keys(), expected);
    for (const std::string& key : expected) EXPECT_EQ(log.get(key), full.get(key)) << key;
    for (std::string_view gone : {kNANDInfoExportVersionKey, kNANDInfoDriverVersionKey, kNANDInfoDemoModeKey}) {
        EXPECT_FALSE(log.contains(gone)) << gone;
    }
}

TEST_F(LegacyInfo, DemoModeNeedsATrueBoolean) {
    Context c;
    EXPECT_EQ(createNANDInfoDictionary(c.cxt, false).get(kNANDInfoDemoModeKey), pv::I64(0));  // absent
    // A string is not converted: "YES" counts the same as an absent preference.
    device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::String("YES"));
    EXPECT_EQ(createNANDInfoDictionary(c.cxt, false).get(kNANDInfoDemoModeKey), pv::I64(0));
}

// Each case feeds its pairs to a fresh context and looks at one key only. An expected value is
// compared as I64; an empty one demands that the key be missing, which is stricter than a zero
// value.
struct PairCase {
    const char* what;
    Pairs pairs;
    std::string key;
    std::optional<std::int64_t> value;  // none: the key is absent
};

TEST_F(LegacyInfo, PairsAreTranslatedAndFolded) {
    const std::string p = "com.zorva.NANDInfo.";
    // Rounding keeps three significant digits: 123456 becomes 123000 and 45678 becomes 45700,
    // while 999 is unchanged; 0x1000003E8 is first cut to its low 32 bits, which are 1000. The
    // partition size is the user start minus the intermediate start in whichever order the pairs
    // come, so 100 - 400 gives -300, and it needs both starts, with 0xFFFFFFFF standing for an
    // unset one. Maintenance requests add success and failure of refresh 0, 4 + 1 = 5. Failure
    // figures count the non-zero counters among indices 0 to 2, so {0, 5, 0} gives 1.
    const std::vector<PairCase> cases = {
        {"same name", {{"numGrownBad", 9}}, p + "numGrownBad", 9},
        {"upper-case first letter", {{"uncleanBoots", 4}}, p + "UncleanBoots", 4},
        {"key of its own", {{"E2EDPErrorCounters3", 2}}, p + "E2EDPErrorCounters3", std::nullopt},
        {"key of its own", {{"E2EDPErrorCounters3", 2}}, p + "E2E_H2F_SL_LBA", 2},
        {"later pair replaces", {{"numGrownBad", 1}, {"numGrownBad", 5}}, p + "numGrownBad", 5},
        {"choke duration rounded", {{"maxMemChokeDuration", 123456}}, p + "maxMemChokeDuration", 123000},
        {"rounded from the low 32 bits", {{"maxMemChokeDuration", 0x1000003E8ull}}, p + "maxMemChokeDuration", 1000},
        {"low duration renamed", {{"maxMemLowDuration", 999}}, p + "maxMemExtremeDuration", 999},
        {"low duration rounded", {{"maxMemLowDuration", 45678}}, p + "maxMemExtremeDuration", 45700},
        {"other durations unrounded", {{"memChokeDuration", 123456}}, p + "memChokeDuration", 123456},
        {"partition size",
         {{"userPartitionStart", 1000}, {"intermediatePartitionStart", 400}},
         p + "IntermediatePartitionSize",
         600},
        {"partition size negative",
         {{"intermediatePartitionStart", 400}, {"userPartitionStart", 100}},
         p + "IntermediatePartitionSize",
         -300},
        {"no intermediate start", {{"userPartitionStart", 1000}}, p + "IntermediatePartitionSize", std::nullopt},
        {"unset intermediate start",
         {{"userPartitionStart", 1000}, {"intermediatePartitionStart", 0xFFFFFFFF}},
         p + "IntermediatePartitionSize",
         std::nullopt},
        {"unset user start",
         {{"userPartitionStart", 0xFFFFFFFF}, {"intermediatePartitionStart", 5}},
         p + "IntermediatePartitionSize",
         std::nullopt},
        {"starts are not exported", {{"userPartitionStart", 1000}}, p + "userPartitionStart", std::nullopt},
        {"refreshes",
         {{"numBootBlockRefreshSuccess0", 4}, {"numBootBlockRefreshFail0", 1}},
         p + "NumMaintenanceRequests",
         5},
        {"only the first refresh counters", {{"numBootBlockRefreshSuccess1", 7}}, p + "NumMaintenanceRequests", 0},
        {"failed reads counted, not summed",
         {{"mspBootBlockReadFail0", 0}, {"mspBootBlockReadFail1", 5}, {"mspBootBlockReadFail2", 0}},
         p + "MaintenanceRequestsFailedRead",
         1},
        {"only the first three failure counters",
         {{"mspBootBlockProgFail0", 1}, {"mspBootBlockProgFail2", 1}, {"mspBootBlockProgFail3", 1}},
         p + "MaintenanceRequestsFailedProg",
         2},
        {"failed erases", {{"mspBootBlockEraseFail1", 3}}, p + "MaintenanceRequestsFailedErase", 1},
        {"failure counters are not exported",
         {{"mspBootBlockEraseFail1", 3}},
         p + "mspBootBlockEraseFail1",
         std::nullopt},
    };
    for (const PairCase& t : cases) {
        Context c(t.pairs);
        const pv::Value d = createNANDInfoDictionary(c.cxt, false);
        if (t.value) {
            EXPECT_EQ(d.get(t.key), pv::I64(*t.value)) << t.what;
        } else {
            EXPECT_FALSE(d.contains(t.key)) << t.what;
        }
    }
}

// A repeated counter keeps the place of its first pair and takes the value of
// its last, whatever lies between, however the nodes lie in memory: here once
// as the node pool lays them out and once as nodes of an array linked in a
// scrambled order, with a text that fills its whole field.
TEST_F(LegacyInfo, RepeatedCountersKeepTheirFirstPlaceAndLastValue) {
    // Every kind of pair repeats or mixes here: plain and renamed counters, a rounded duration,
    // the two partition starts, a failure counter, and hostWriteXacts, which is not in the key map
    // and must vanish without shifting the others.
    const Pairs pairs = {
        {"numGrownBad", 1},
        {"uncleanBoots", 2},
        {"maxMemChokeDuration", 123456},
        {"hostWriteXacts", 3},
        {"numGrownBad", 5},
        {"userPartitionStart", 10},
        {"uncleanBoots", 7},
        {"maxMemChokeDuration", 45678},
        {"intermediatePartitionStart", 4},
        {"mspBootBlockReadFail0", 1},
        {"numGrownBad", 9},
    };
    const std::string p = "com.zorva.NANDInfo.";
    const std::vector<std::string> keys =
        concat({kSlotKeys,
                {p + "numGrownBad", p + "UncleanBoots", p + "maxMemChokeDuration", p + "IntermediatePartitionSize"},
                kMaintenanceKeys});
    // The last values win: numGrownBad goes 1, 5, 9 and ends at 9, uncleanBoots ends at 7, and the
    // duration 45678 is rounded to 45700. The partition size is 10 - 4 = 6. Among the four
    // maintenance figures only the failed reads are 1.
    const std::vector<pv::Value> tail = {pv::I64(9), pv::I64(7), pv::I64(45700), pv::I64(6),
                                         pv::I64(0), pv::I64(1), pv::I64(0),     pv::I64(0)};
    // A fatal assertion inside the lambda leaves only the lambda, so the second layout is still
    // checked when the first fails. It also guards the indexing that follows, because equal keys
    // mean enough entries.
    const auto check = [&](const pv::Value& d, const char* how) {
        ASSERT_EQ(d.keys(), keys) << how;
        for (std::size_t i = 0; i < tail.size(); ++i)
            EXPECT_EQ(d.entries()[kSlotKeys.size() + i].second, tail[i]) << how << " " << keys[kSlotKeys.size() + i];
    };

    Context pooled(pairs);
    check(createNANDInfoDictionary(pooled.cxt, false), "pooled nodes");

    // Node i of each list sits at a slot of its own array, in an order that
    // no stride predicts; one extra pair has a text without a terminator.
    const std::vector<std::size_t> at = {7, 2, 10, 0, 5, 11, 3, 9, 1, 8, 4, 6};
    // Both arrays get their full size at once, since the nodes point at each other and a later
    // reallocation would leave the links dangling.
    std::vector<ContextNode> keyNodes(at.size()), valueNodes(at.size());
    // A bare context and not the Context wrapper: its nodes belong to the two vectors, so it must
    // not go through ASPReleaseContext.
    LegacyStatsContext cxt{};
    for (std::size_t i = 0; i < at.size(); ++i) {
        ContextNode& k = keyNodes[at[i]];
        ContextNode& v = valueNodes[at[i]];
        if (i < pairs.size()) {
            // The extra byte copies the terminator, so the name ends inside its field.
            std::memcpy(k.text, pairs[i].first.c_str(), pairs[i].first.size() + 1);
            v.value = pairs[i].second;
        } else {
            // The whole field is filled, so a reader has to stop at the size of the field and not
            // look for a terminator. The text matches no counter, and the pair must leave no
            // entry.
            std::memset(k.text, 'x', sizeof k.text);
            v.value = 1;
        }
        // Key and value lists are linked in the same order, because the n-th name belongs to the
        // n-th value. The last node of each ends its list with a null link.
        k.next = i + 1 < at.size() ? &keyNodes[at[i + 1]] : nullptr;
        v.next = i + 1 < at.size() ? &valueNodes[at[i + 1]] : nullptr;
    }
    cxt.keyHead = &keyNodes[at.front()];
    cxt.valueHead = &valueNodes[at.front()];
    check(createNANDInfoDictionary(cxt, false), "scrambled nodes");
}

// Every row's counter, named in a node as the parser names it, reaches the
// dictionary under the row's key, whatever the name's length; the names
// with a role fold instead.
TEST_F(LegacyInfo, EveryKeyMapRowIsExportedFromItsNode) {
    Pairs pairs;
    // The value i + 1 differs from row to row and is not zero, so swapped rows or a default value
    // would show.
    for (std::size_t i = 0; i < keyMap().size(); ++i) pairs.emplace_back(std::string(keyMap()[i].name()), i + 1);
    // These two have a role instead of a row: they add up to 3 + 4 = 7 under the maintenance key
    // and must not add entries of their own.
    pairs.emplace_back("numBootBlockRefreshSuccess0", 3);
    pairs.emplace_back("numBootBlockRefreshFail0", 4);
    Context c(pairs);
    const pv::Value d = createNANDInfoDictionary(c.cxt, false);
    // The count holds only if the rows' keys are all different; two rows with one key would share
    // an entry and make the dictionary shorter. It also keeps the indexing below in range.
    ASSERT_EQ(d.count(), kSlotKeys.size() + keyMap().size() + kMaintenanceKeys.size());
    for (std::size_t i = 0; i < keyMap().size(); ++i) {
        // Below 1000, so the rounded durations keep their value too.
        EXPECT_EQ(d.entries()[kSlotKeys.size() + i].first, keyMap()[i].key());
        EXPECT_EQ(d.get(keyMap()[i].key()), pv::I64(static_cast<std::int64_t>(i + 1))) << keyMap()[i].name();
    }
    EXPECT_EQ(d.get(kNANDInfoNumMaintenanceRequestsKey), pv::I64(7));
}

TEST_F(LegacyInfo, CountersOutsideTheKeyMapAreLeftOut) {
    // Three ways to fall outside: a name with no row, a refresh counter beyond the first, and an
    // empty name. None of them may produce an entry, nor may the second refresh counter change the
    // maintenance figure's place.
    Context c({{"hostWriteXacts", 5}, {"numBootBlockRefreshSuccess1", 7}, {"", 1}});
    const pv::Value d = createNANDInfoDictionary(c.cxt, false);
    EXPECT_EQ(d.keys(), concat({kSlotKeys, kMaintenanceKeys}));
}

TEST_F(LegacyInfo, FormatAgeIsInWholeWeeks) {
    // A time of 0 lies before the starting point and gives 0, where a plain unsigned subtraction
    // would wrap to a huge age. One second short of a week is still 0, and the full 604800 seconds
    // give 1.
    const std::vector<std::pair<std::uint64_t, std::int64_t>> cases = {
        {0, 0},
        {946684800, 0},
        {946684801, 0},
        {946684800 + 604799, 0},
        {946684800 + 604800, 1},
        {946684800 + 3 * 604800, 3},
        // The slot is 64 bits wide: no 32-bit wrap.
        {946684800 + 0x100000000ull * 604800, 0x100000000ll},
    };
    for (const auto& [formatTime, weeks] : cases) {
        Context c;
        c.cxt.utilFormatTime = formatTime;
        EXPECT_EQ(createNANDInfoDictionary(c.cxt, false).get(kNANDInfoFormatWeeksSince2000Key), pv::I64(weeks))
            << formatTime;
    }
}

// A statistics buffer the legacy parser decodes completely: records, no end marker.
std::string legacyBuffer(std::initializer_list<std::pair<std::uint32_t, std::vector<std::uint64_t>>> records) {
    std::vector<std::uint8_t> out;
    // The caller gives numeric ids here, not names, and the records keep the order of the list.
    for (const auto& [id, elements] : records) EXPECT_TRUE(appendCounterRecord(out, id, elements));
    return std::string(out.begin(), out.end());
}

class CopyInfo : public ControllerTest {
protected:
    // The device then reports purgeable space as available, with this result. A test that does not
    // call this sees no such offer.
    void offerPurgeable(pv::Value result) {
        device.setMember("purgeable", pv::Dictionary({{"available", pv::Bool(true)}, {"result", result}}));
    }
    // The whole dictionary that a failed load gives, with none of the usual entries beside it. The
    // error is the string "1", not a number.
    const pv::Value errorDictionary =
        pv::Dictionary({{"com.zorva.NANDInfo.Error", pv::String("1")},
                        {"com.zorva.NANDInfo.ErrorMessage", pv::String("Unable to parse buffer")}});
};

TEST_F(CopyInfo, DecodesTheControllersStatistics) {
    auto driver = addController("ZorvaEmbeddedNVMeController");
    // One record may carry several elements: the histogram fills five slots, and the twelve
    // end-to-end counters become separately named entries. The driver version is not among the
    // records, so the -1 expected below does not come from this buffer.
    driver->setTunnel(13, legacyBuffer({{53, {3}},                                    // exportVersion
                                        {4, {1000}},                                  // hostWrites
                                        {265, {10, 20, 30, 40, 50}},                  // readCountHisto
                                        {280, {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}},  // E2EDPErrorCounters
                                        {142, {123456}}}));                           // maxMemChokeDuration
    offerPurgeable(pv::Dictionary(
        {{"CACHE_DELETE_TOTAL_AVAILABLE", pv::U64(1ull << 33)}, {"CACHE_DELETE_NONPURGEABLE_AMOUNT", pv::I32(4096)}}));

    const pv::Value d = CopyNANDInfo();
    EXPECT_EQ(d.get(kNANDInfoExportVersionKey), pv::I32(3));
    EXPECT_EQ(d.get(kNANDInfoDriverVersionKey), pv::I32(-1));
    EXPECT_EQ(d.get(kNANDInfoNumLogicalWritesKey), pv::I64(1000));
    // The fifth histogram element, 50, belongs to the key at index 4.
    EXPECT_EQ(d.get(kNANDInfoReadsBeforeErasureKeys[4]), pv::I64(50));
    // Element 3 of the twelve holds the 6, which makes it E2EDPErrorCounters3 and gives it this
    // key; the other eleven are present with 0.
    EXPECT_EQ(d.get("com.zorva.NANDInfo.E2E_H2F_SL_LBA"), pv::I64(6));
    EXPECT_EQ(d.get("com.zorva.NANDInfo.E2E_F2H_SL_UECC"), pv::I64(0));
    EXPECT_EQ(d.get("com.zorva.NANDInfo.maxMemChokeDuration"), pv::I64(123000));
    EXPECT_FALSE(d.contains("com.zorva.NANDInfo.readCountHisto0"));  // histogram only through its slots
    // The service's numbers are passed on unchanged, after everything else.
    const auto& entries = d.entries();
    // The two checks from the end below need at least two entries to index.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].first, kNANDInfoCacheDeleteTotalPurgeableKey);
    EXPECT_EQ(entries[entries.size() - 2].second, pv::U64(1ull << 33));
    EXPECT_EQ(entries.back().first, kNANDInfoCacheDeleteTotalNonPurgeableKey);
    EXPECT_EQ(entries.back().second, pv::I32(4096));
    // The connection opened for the query is closed again once the statistics are read.
    EXPECT_EQ(driver->opens(), driver->closes());
}

TEST_F(CopyInfo, WithoutPurgeableSpaceTheCacheDeleteEntriesAreLeftOut) {
    addController("ZorvaANS3NVMeController")->setTunnel(13, legacyBuffer({{4, {1}}}));
    const pv::Value d = CopyNANDInfo();
    // The statistics are complete without the purgeable figures, so a missing answer there is not
    // a load failure.
    EXPECT_EQ(d.get(kNANDInfoNumLogicalWritesKey), pv::I64(1));
    EXPECT_FALSE(d.contains(kNANDInfoCacheDeleteTotalPurgeableKey));
    EXPECT_FALSE(d.contains(kNANDInfoCacheDeleteTotalNonPurgeableKey));
}

TEST_F(CopyInfo, WithoutAControllerTheErrorDictionaryComesBack) {
    // The chosen row is the terminator row, which has no release operation.
    EXPECT_EQ(CopyNANDInfo(), errorDictionary);
    EXPECT_EQ(stderrText(), "Could not get matching Drevio service for exporting classes\n");
}

TEST_F(CopyInfo, EveryLoadFailureGivesTheErrorDictionary) {
    // A controller that cannot be opened.
    addEntry("closed", "ZorvaANS3NVMeController", nullptr);
    // The controller is found in this case but yields no connection. The caller gets the same
    // dictionary as with no controller, and only the message on stderr tells the two apart.
    EXPECT_EQ(CopyNANDInfo(), errorDictionary);
    EXPECT_EQ(stderrText(), "Could not get connection to service\n");
}

TEST_F(CopyInfo, AFailedCommandOrParseGivesTheErrorDictionary) {
    auto driver = addController("RIRArozida");  // no buffer: the command fails
    EXPECT_EQ(CopyNANDInfo(), errorDictionary);

    // A truncated last record, after pairs were already decoded: they are
    // freed with the context (the sanitizer build checks for leaks).
    std::vector<std::uint8_t> truncated;
    appendCounterRecord(truncated, 4, {1000});
    // The header announces two elements but only one word follows, so the parser runs out of data
    // inside this record, after the first one was complete.
    appendCounterHeader(truncated, 7, 2);
    appendCounterWord(truncated, 1);
    driver->setTunnel(13, std::string(truncated.begin(), truncated.end()));
    EXPECT_EQ(CopyNANDInfo(), errorDictionary);
    // Two queries, one failing in the command and one in the parser: both opened the controller
    // and both closed it.
    EXPECT_EQ(driver->opens(), 2u);
    EXPECT_EQ(driver->closes(), 2u);
}

TEST_F(CopyInfo, ALoadedContextNamesItsRowAndIsEmptiedOnEveryPath) {
    {
        // With no controller to match, the exporter is the last row of the table and not null, so
        // its holder must check loaded() and not the pointer. This object is gone before a
        // controller is added.
        const LoadedLegacyStats none;
        EXPECT_FALSE(none.loaded());
        EXPECT_EQ(none.exporter(), &nand_exporters[kNandExporterCount - 1]);
    }
    addController("ZorvaEmbeddedNVMeController")->setTunnel(13, legacyBuffer({{4, {1000}}}));
    const LoadedLegacyStats stats;
    EXPECT_TRUE(stats.loaded());
    EXPECT_EQ(stats.exporter(), &nand_exporters[1]);
    EXPECT_EQ(stats.context().hostWrites, 1000u);
    // Without nodes in the list, the release at the end of the scope would have nothing to free
    // and the test would not exercise it.
    ASSERT_NE(stats.context().keyHead, nullptr);
}

// A content-deletion answer of fewer than four bytes.
class ShortAnswerDriver final : public sim::Driver {
public:
    // The call reports success and writes three non-zero bytes, so the size it hands back is the
    // only sign that the answer is short. A caller that ignored the size could take the word for
    // true.
    sim::Status callStruct(std::uint32_t, std::span<const std::uint8_t>, void* output,
                           std::size_t* outputSize) override {
        // Missing pointers or room for fewer than three bytes are refused before anything is
        // written.
        if (output == nullptr || outputSize == nullptr || *outputSize < 3) return platform::kErrorBadArgument;
        static constexpr std::uint8_t kBytes[3] = {1, 1, 1};
        std::memcpy(output, kBytes, sizeof(kBytes));
        *outputSize = sizeof(kBytes);
        return platform::kSuccess;
    }
};

using ContentDeletion = ControllerTest;

TEST_F(ContentDeletion, TheRIRArozidaControllerIsAskedWithSelectorFive) {
    auto driver = addController("RIRArozida");
    driver->setContentDeletion(7);
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(true));
    // The calls are fetched before the later queries add more of their own, so exactly one is
    // expected: selector 5, no input, and room for one four-byte word.
    const auto calls = driver->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].selector, 5u);
    EXPECT_TRUE(calls[0].input.empty());
    EXPECT_EQ(calls[0].capacity, 4u);
    EXPECT_EQ(driver->closes(), 1u);

    driver->setContentDeletion(0);
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false));
    driver->setContentDeletion(0x80000000u);  // any non-zero word, the top bit included
    // The answer is a test against zero, so a word that would be negative as a signed number still
    // counts as true.
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(true));
    EXPECT_EQ(stderrText(), "");
}

TEST_F(ContentDeletion, AFailedQueryIsFalse) {
    auto driver = addController("RIRArozida");
    // The driver would answer yes, so false can only come from the failed status. The connection
    // is closed on this path as well.
    driver->setContentDeletion(1);
    driver->addFault({.selector = 5, .status = platform::kErrorGeneral});
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false));
    EXPECT_EQ(driver->closes(), 1u);
}

TEST_F(ContentDeletion, AShortAnswerIsFalse) {
    addEntry("nand", "RIRArozida", std::make_shared<ShortAnswerDriver>());
    // Success alone is not enough: three bytes do not make up the four-byte word, and the query
    // falls back to false.
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false));
}

TEST_F(ContentDeletion, AControllerThatCannotBeOpenedIsFalse) {
    addEntry("nand", "RIRArozida", nullptr);
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false));
    // The answer false is the same as a controller's own no; the difference shows only on stderr.
    EXPECT_EQ(stderrText(), "Could not get connection to service\n");
}

TEST_F(ContentDeletion, AFailedCloseIsReportedButKeepsTheAnswer) {
    auto driver = addController("RIRArozida");
    driver->setContentDeletion(1);
    // The close fails after the answer has been read, so the answer stands and the failure is only
    // reported.
    device.faults().failing.insert("registry.close");
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(true));
    EXPECT_EQ(stderrText(), "Could not close connection to service\n");
    // The fault is lifted before the fixture is torn down.
    device.faults().failing.clear();
}

TEST_F(ContentDeletion, TheOtherControllersNeverOfferIt) {
    // The second controller comes first in the table, so each is the one asked in turn.
    for (const char* className : {"ZorvaEmbeddedNVMeController", "ZorvaANS3NVMeController"}) {
        auto driver = addController(className, className);
        // The prepared answer is a yes, so a query that reached the driver would return true. The
        // empty call list and zero opens show that false is decided before any connection is made.
        driver->setContentDeletion(1);
        EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false)) << className;
        EXPECT_TRUE(driver->calls().empty()) << className;
        EXPECT_EQ(driver->opens(), 0u) << className;
    }
    // Not offering the query is an ordinary answer for these controllers, so nothing is reported.
    EXPECT_EQ(stderrText(), "");
}

TEST_F(ContentDeletion, WithoutAControllerItIsFalse) {
    EXPECT_EQ(NandRecommendsContentDeletion(), pv::Bool(false));
    // The text is the one CopyNANDInfo reports in the same situation, but here it follows
    // _load_nand_info directly, with no separator; the comparison is exact.
    EXPECT_EQ(stderrText(), "_load_nand_infoCould not get matching Drevio service for exporting classes\n");
}

}  // namespace
