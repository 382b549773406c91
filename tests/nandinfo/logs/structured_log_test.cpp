// The structured storage log dump: the write amplification figures and what
// decides the validity list, the list table and the requests of both phases,
// the records and text log one dump leaves, the failures that end a dump or
// only a list, and DumpNANDInfo.
#include <cstdint>
#include <string>
#include <vector>

#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/controller/nand_exporter.hpp"
#include "synthetic/defects_list_encoder.hpp"
#include "synthetic/telemetry_list_encoder.hpp"
#include "synthetic/validity_list_encoder.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/loaded_legacy_stats.hpp"
#include "nandinfo/logs/selector_functions.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "nandinfo/logs/write_amplification.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "structured_log_fixture.hpp"

namespace {

using namespace nandinfo;
using structured_log_test::bytesOf;
using structured_log_test::Stats;
using structured_log_test::statsBuffer;
using structured_log_test::StructuredLogTest;

// Key IDs the shared Stats struct has no field for, so the cases pass them through `extra`. The
// intermediate figure needs both: with either one absent it is expected to be 0.
constexpr std::uint32_t kIntermediateBandErases = 84;
constexpr std::uint32_t kPagesPerVirtualBlockSlc = 129;

// ---------------------------------------------------------------------------
// Write amplification

TEST(WriteAmplification, FiguresOfALoadedContext) {
    // user is bandErases x (pagesPerVirtualBlock x bytesPerPage / 4096) / hostWrites, and
    // intermediate is the same with the counters of keys 84 and 129 in place of the erases and
    // pages. In "both", user is 1 x 4096 / 1000 = 4.096; 512 SLC pages make 2048 units, so
    // intermediate is 50 x 2048 / 1000 = 102.4. With hostWrites at 0 both figures are 0 rather
    // than a division by zero.
    const struct {
        const char* what;
        Stats stats;
        double user;
        double intermediate;
    } cases[] = {
        // 1024 pages of 16 KiB: 4096 units of 4 KiB per band.
        {"user only", {.bandErases = 100, .hostWrites = 400}, 1024.0, 0.0},
        {"both",
         {.bandErases = 1,
          .hostWrites = 1000,
          .extra = {{kPagesPerVirtualBlockSlc, 512}, {kIntermediateBandErases, 50}}},
         4.096,
         102.4},
        {"no host writes yet",
         {.bandErases = 100,
          .hostWrites = 0,
          .extra = {{kPagesPerVirtualBlockSlc, 512}, {kIntermediateBandErases, 50}}},
         0.0,
         0.0},
        {"erases without the SLC page count",
         {.bandErases = 100, .hostWrites = 400, .extra = {{kIntermediateBandErases, 50}}},
         1024.0,
         0.0},
        {"SLC pages without erases",
         {.bandErases = 100, .hostWrites = 400, .extra = {{kPagesPerVirtualBlockSlc, 512}}},
         1024.0,
         0.0},
        // The band size is a 32-bit product: 2^16 x 2^16 pages' bytes is 0.
        {"band bytes wrap in 32 bits",
         {.bandErases = 5, .pagesPerVirtualBlock = 65536, .bytesPerPage = 65536, .hostWrites = 1},
         0.0,
         0.0},
        // A later pair of the same key replaces the earlier one.
        {"the last pair counts",
         {.bandErases = 0,
          .hostWrites = 100,
          .extra = {{kIntermediateBandErases, 1}, {kPagesPerVirtualBlockSlc, 512}, {kIntermediateBandErases, 10}}},
         0.0,
         204.8},
    };
    for (const auto& c : cases) {
        const std::string buffer = statsBuffer(c.stats);
        LegacyStatsContext cxt{};
        // The parser returns 1 on success and stores its pairs in the context, so the figures have
        // to be computed before ASPReleaseContext gives those pairs back.
        ASSERT_EQ(ASPParseBufferToCxt(&cxt, buffer.data(), static_cast<std::uint32_t>(buffer.size())), 1) << c.what;
        const WriteAmplification figures = computeWriteAmplification(cxt);
        ASPReleaseContext(&cxt);
        EXPECT_DOUBLE_EQ(figures.user, c.user) << c.what;
        EXPECT_DOUBLE_EQ(figures.intermediate, c.intermediate) << c.what;
    }
}

using ValidityListNeed = StructuredLogTest;

// The list is needed when the force flag is set or the user figure is strictly above the
// threshold. The threshold is 2 unless the preference holds a usable floating-point number; 0,
// negative numbers, 10, integers and texts leave the default in place.
TEST_F(ValidityListNeed, ThresholdPreferenceAndForceFlagDecide) {
    auto driver = addDumpController();
    // 4096 units per band: user = bandErases x 4096 / hostWrites.
    const Stats exactly2{.bandErases = 1, .hostWrites = 2048};
    // 2 x 4096 / 5120 = 1.6, which lies between the preference of 1.5 and the default of 2. An
    // ignored preference of 0, -1 or 1 therefore shows as "not needed", whereas honouring it would
    // give "needed".
    const Stats user16{.bandErases = 2, .hostWrites = 5120};
    // 5 x 4096 / 8192 = 2.5, above the default but below 3 and 10. With a preference of 10 the
    // list is needed only if that preference is ignored.
    const Stats user25{.bandErases = 5, .hostWrites = 8192};
    const Stats none{.hostWrites = 0};
    const struct {
        const char* what;
        Stats stats;
        pv::Value preference;
        bool force;
        bool need;
    } cases[] = {
        {"2.0 is not above the default threshold", exactly2, {}, false, false},
        {"above the default threshold", user25, {}, false, true},
        {"a double threshold", user16, pv::F64(1.5), false, true},
        {"a float threshold", user16, pv::F32(1.5f), false, true},
        {"a threshold above the figure", user25, pv::F64(3.0), false, false},
        {"10 is ignored", user16, pv::F64(10.0), false, false},
        {"10 is ignored, 2 applies", user25, pv::F64(10.0), false, true},
        {"0 is ignored", user16, pv::F64(0.0), false, false},
        {"a negative one is ignored", user16, pv::F64(-1.0), false, false},
        {"an integer is ignored", user16, pv::I32(1), false, false},
        {"a text is ignored", user16, pv::String("1.5"), false, false},
        {"forced", none, pv::F64(1.5), true, true},
    };
    // All cases share one driver and one library state, so each pass sets the buffer, the
    // preference and the force flag again before updating.
    for (const auto& c : cases) {
        driver->setTunnel(13, statsBuffer(c.stats));
        platform::preferences().setValue(kUserWAmpPreferenceKey, c.preference, kNANDInfoPreferencesDomain);
        libraryState()->structuredLog.forceCollectionSet = c.force;
        // Starts from the opposite of the expected answer, so an update that leaves the flag
        // untouched fails the case.
        libraryState()->structuredLog.needValidityList = !c.need;
        updateWriteAmplification();
        EXPECT_EQ(libraryState()->structuredLog.needValidityList, c.need) << c.what;
    }
}

// user is 4096 / (3 x 4096) = 1/3, which has no exact binary form, so a figure kept in double
// precision would differ from the rounded float. For the other figure, one 16 KiB page is 4 units,
// giving 4 / 12288. The comparison is exact on purpose; a tolerant one would hide the rounding.
TEST_F(ValidityListNeed, FiguresAreKeptInSinglePrecision) {
    addDumpController()->setTunnel(
        13, statsBuffer({.bandErases = 1,
                         .hostWrites = 3 * 4096,
                         .extra = {{kPagesPerVirtualBlockSlc, 1}, {kIntermediateBandErases, 1}}}));
    updateWriteAmplification();
    EXPECT_EQ(libraryState()->structuredLog.currentUserWamp, static_cast<double>(1.0f / 3.0f));
    EXPECT_EQ(libraryState()->structuredLog.currentSysWamp, static_cast<double>(static_cast<float>(4.0 / (3 * 4096))));
}

TEST_F(ValidityListNeed, AStatisticsBufferThatFailsToDecodeGivesNoFigures) {
    // The counters decode before the truncated record, but a failed load
    // counts for nothing (and what it stored is released).
    std::string buffer = statsBuffer({.bandErases = 100, .hostWrites = 10});
    std::vector<std::uint8_t> tail;
    // The header announces three values for key 7 and none follow, which makes the record
    // truncated.
    appendCounterHeader(tail, 7, 3);
    buffer += bytesOf(tail);
    addDumpController()->setTunnel(13, buffer);
    // Stale results from an earlier update: a failed load must overwrite them, not keep them. Had
    // the counters been used, user would be 100 x 4096 / 10 = 40960, far above the 1.5 preference
    // set below, and the list would be needed.
    libraryState()->structuredLog.currentUserWamp = 9;
    libraryState()->structuredLog.needValidityList = true;
    platform::preferences().setValue(kUserWAmpPreferenceKey, pv::F64(1.5), kNANDInfoPreferencesDomain);
    updateWriteAmplification();
    EXPECT_EQ(libraryState()->structuredLog.currentUserWamp, 0.0);
    EXPECT_EQ(libraryState()->structuredLog.currentSysWamp, 0.0);
    EXPECT_FALSE(libraryState()->structuredLog.needValidityList);

    // The same undecodable statistics must also leave a caller's dictionary as it was.
    const pv::Value merged = pv::Dictionary({{"mine", pv::I32(1)}});
    DumpNANDInfo(merged);
    EXPECT_EQ(merged, pv::Dictionary({{"mine", pv::I32(1)}}));
}

// ---------------------------------------------------------------------------
// The list table and the requests

TEST(SelectorFunctionsTable, AFullRowFetchesFiveListsAndMissingGettersAreSaid) {
    SelectorFunctions full;
    ASSERT_TRUE(fillSelectorFunctions(nand_exporters[0], full));
    ASSERT_EQ(full.entries().size(), 5u);
    // Table order is validity, three telemetry lists, defects. The telemetry entries share handler
    // and code 17 and differ only in listIndex. Error messages elsewhere in these tests quote the
    // position in this table, so reordering it changes them.
    const std::vector<std::uint32_t> indexes{0, 0, 1, 2, 0};
    const std::vector<ListHandler> handlers{handleValidityList, handleTelemetryList, handleTelemetryList,
                                            handleTelemetryList, handleDefectsList};
    const std::vector<std::uint32_t> codes{11, 17, 17, 17, 15};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(full.entries()[i].listIndex, indexes[i]) << i;
        EXPECT_EQ(full.entries()[i].handler, handlers[i]) << i;
        EXPECT_EQ(full.entries()[i].getSelectors()->sizeSelector, codes[i]) << i;
    }
}

using SelectorFunctionsLines = StructuredLogTest;

TEST_F(SelectorFunctionsLines, ARowWithoutListGettersFetchesNothing) {
    // Works on a copy of the row, so the shared exporter table keeps its getters for the other
    // tests.
    nand_exporter_t row = nand_exporters[0];
    row.getBandStatsSelectors = nullptr;
    row.getTelemetryListSelectors = nullptr;
    row.getDefectsListSelectors = nullptr;
    SelectorFunctions table;
    // A missing getter is reported but is not a failure: the fill still returns true, with an
    // empty table.
    EXPECT_TRUE(fillSelectorFunctions(row, table));
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(stderrText(),
              "Validity list retrieval is not supported\nTelemetry list retrieval is not supported\n"
              "Defects list retrieval is not supported\n");
}

// One tunnel call as the dump sent it.
struct SentRequest {
    std::uint32_t command;
    std::uint32_t flags;
    bool operator==(const SentRequest&) const = default;
};

using StructuredLogDump = StructuredLogTest;

// A controller answering every list: band statistics, three telemetry lists
// of two buses whose first bus's RD names the list, and two defects.
std::shared_ptr<sim::NandControllerDriver> answerEveryList(std::shared_ptr<sim::NandControllerDriver> driver) {
    driver->setTunnel(13, statsBuffer({.bandErases = 5, .hostWrites = 8192}));  // user 2.5: wanted
    // Two records, index 0 with value 1 and index 3 with value 2; the text log shows them as
    // ValidityList[0]:1 and ValidityList[3]:2.
    driver->setTunnel(11, bytesOf(encodeValidityList(std::vector<ValidityRecord>{{0, 1}, {3, 2}})));
    std::vector<std::string> telemetry;
    for (std::int32_t list = 0; list < 3; ++list) {
        std::vector<TelemetryBus> buses(2);
        // The first bus of lists 0, 1 and 2 gets 100, 101 and 102 in its first field, which comes
        // out as "RD". A record can thus be traced back to the list index that was requested.
        buses[0].record[0] = 100 + list;
        telemetry.push_back(bytesOf(encodeTelemetryList(buses)));
    }
    driver->setTunnelList(17, telemetry);
    // A factory count of 9 and two defects, which the dump turns into three records: one for the
    // count and one per defect.
    driver->setTunnel(15, bytesOf(encodeDefectsList(9, std::vector<DefectEntry>(2))));
    return driver;
}

// The list requests (not the statistics loads), decoded.
std::vector<SentRequest> listRequests(const sim::NandControllerDriver& driver) {
    std::vector<SentRequest> out;
    for (const sim::NandControllerCall& call : driver.calls()) {
        // Only 24-byte inputs are taken as tunnel requests; anything else the driver saw is passed
        // over before decoding.
        if (call.input.size() != 24) continue;
        const controller_test::SeenRequest r = controller_test::decodeRequest(call.input);
        if (r.command == 13) continue;
        // Every list request goes through selector 9 with index, length and address at zero, so
        // the list index can travel only in the flags.
        EXPECT_EQ(call.selector, 9u);
        EXPECT_EQ(r.index, 0u);
        EXPECT_EQ(r.length, 0u);
        EXPECT_EQ(r.address, 0u);
        out.push_back({r.command, r.flags});
    }
    return out;
}

TEST_F(StructuredLogDump, RequestFlagsCarryThePhaseTheOptionAndTheListIndex) {
    auto driver = answerEveryList(addDumpController());
    // Each list is requested twice: bit 0 is set in the first request and clear in the second. Bit
    // 1 is the option, and the list index starts at bit 2. Telemetry list 1 gives 4 + 2 + 1 = 7,
    // then 6; list 2 gives 8 + 2 + 1 = 11, then 10.
    const std::vector<SentRequest> withOption{{11, 3}, {11, 2},  {17, 3},  {17, 2}, {17, 7},
                                              {17, 6}, {17, 11}, {17, 10}, {15, 3}, {15, 2}};
    std::vector<SentRequest> without = withOption;
    // Clears bit 1 alone, so 7 becomes 5 and 2 becomes 0, while phase and list index stay.
    for (SentRequest& r : without) r.flags &= ~2u;

    // Only the true boolean value sets the option.
    const struct {
        pv::Value flag;
        const std::vector<SentRequest>* expected;
    } cases[] = {
        {pv::Bool(true), &withOption},  {pv::Bool(false), &without}, {pv::I32(1), &without},
        {pv::String("true"), &without}, {pv::Value(), &without},
    };
    for (const auto& c : cases) {
        // The driver keeps its calls across the cases, so only the requests added after this point
        // belong to the current dump.
        const std::size_t before = listRequests(*driver).size();
        EXPECT_EQ(DumpStorageStructuredLog(c.flag), pv::Bool(true)) << c.flag.describe();
        const std::vector<SentRequest> all = listRequests(*driver);
        EXPECT_EQ(std::vector<SentRequest>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), *c.expected)
            << c.flag.describe();
    }
}

TEST_F(StructuredLogDump, RecordsEveryBusAndDefectAndSubmitsTheTextLogOnceAWeek) {
    auto driver = answerEveryList(addDumpController());
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(true)) << stderrText();
    EXPECT_EQ(libraryState()->structuredLog.currentUserWamp, 2.5);

    const std::vector<pv::Value> records = structuredRecords();
    // Three telemetry lists of two buses, one factory count and two defects: 9 records. With two
    // buses per list, the first buses sit at 0, 2 and 4, the factory count at 6 and the defects at
    // 7 and 8.
    ASSERT_EQ(records.size(), 3u * 2u + 1u + 2u);
    // Each telemetry list by its own list index, in order.
    EXPECT_EQ(records[0].get("RD"), pv::I32(100));
    EXPECT_EQ(records[2].get("RD"), pv::I32(101));
    EXPECT_EQ(records[4].get("RD"), pv::I32(102));
    EXPECT_EQ(records[6], pv::Dictionary({{"Factory Count", pv::I32(9)}}));
    EXPECT_TRUE(records[8].contains("Temperature"));

    std::vector<std::string> reports = submissions();
    ASSERT_EQ(reports.size(), 1u);
    // The text log prints the figure with two decimals, so 2.5 appears as 2.50.
    EXPECT_NE(reports[0].find("UserWamp:2.50;"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(";ValidityList[0]:1;ValidityList[3]:2\n"), std::string::npos) << reports[0];

    // A day later the records are written again, the text log is not.
    device.setNow(platform::clock().now() + 86400);
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(true));
    // Records are appended, not replaced: the second dump brings the count from 9 to 18.
    EXPECT_EQ(structuredRecords().size(), 2 * records.size());
    EXPECT_EQ(submissions().size(), 1u);
    // Covers both dumps: each connection opened, for the statistics as for the lists, has been
    // closed again.
    EXPECT_EQ(driver->opens(), driver->closes());
}

TEST_F(StructuredLogDump, WithoutAControllerNothingIsFetched) {
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(true)), pv::Bool(false));
    // Once for the figures' statistics, once for the lists.
    EXPECT_EQ(stderrText(),
              "Could not get matching Drevio service for exporting classes\n"
              "Could not get matching Drevio service for exporting classes\n");
    EXPECT_TRUE(structuredRecords().empty());
}

TEST_F(StructuredLogDump, ARefusedConnectionEndsTheDump) {
    answerEveryList(addDumpController());
    device.faults().failing.insert("registry.open");
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(true)), pv::Bool(false));
    // The message comes twice because the statistics load and the list retrieval each try to open
    // a connection, and neither failure stops the other attempt.
    EXPECT_EQ(stderrText(), "Could not get connection to service\nCould not get connection to service\n");
    EXPECT_TRUE(structuredRecords().empty());
}

TEST_F(StructuredLogDump, WithoutCharacteristicsTheConnectionIsClosedAndTheDumpFails) {
    // An empty value makes the fixture leave the property off the bridge altogether.
    auto driver = answerEveryList(addDumpController("ZorvaANS3NVMeController", pv::Value()));
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(true)), pv::Bool(false));
    EXPECT_EQ(stderrText(), "failed to create dictionary");
    // The characteristics are needed before the first list is requested, so none is sent; the
    // connection is already open by then and must still be closed.
    EXPECT_TRUE(listRequests(*driver).empty());
    EXPECT_EQ(driver->opens(), driver->closes());
}

TEST_F(StructuredLogDump, TheCharacteristicsKeyIsTheRowsOwn) {
    // That controller's characteristics sit under "IOPropertyMatch".
    auto driver =
        answerEveryList(addDumpController("RIRArozida", structured_log_test::s4eCharacteristics(), "IOPropertyMatch"));
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(true)) << stderrText();
    EXPECT_EQ(structuredRecords().size(), 9u);
}

TEST_F(StructuredLogDump, AFailedCloseIsSaid) {
    answerEveryList(addDumpController());
    device.faults().failing.insert("registry.close");
    // The result is left unchecked here; only the message about the failed close matters.
    DumpStorageStructuredLog(pv::Bool(false));
    EXPECT_LOG(device, "stderr", -1, "", "Could not close connection to service\n");
}

TEST_F(StructuredLogDump, RefusedPhasesAreSaidAndDoNotFailTheDump) {
    auto driver = answerEveryList(addDumpController());
    // Telemetry list 1 is the third entry of the table.
    driver->addFault({.command = 17, .phase = sim::TunnelPhase::Size, .index = 1, .status = platform::kErrorGeneral});
    driver->addFault({.command = 15, .phase = sim::TunnelPhase::Data, .status = platform::kErrorGeneral});
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(true));
    // The two refusals are worded differently: a refused size request names the position in the
    // list table (2), a refused data request names the selector code (15).
    EXPECT_EQ(stderrText(),
              "IOConnectCallStructMethod failed with status 0xe00002bc on selector index 2\n"
              "Could not retrieve data from driver for selector 15\n");
    const std::vector<pv::Value> records = structuredRecords();
    ASSERT_EQ(records.size(), 4u);  // telemetry lists 0 and 2, no defects
    // Telemetry list 1 left no records, so the third record is the first bus of list 2.
    EXPECT_EQ(records[2].get("RD"), pv::I32(102));
}

TEST_F(StructuredLogDump, AControllerWithoutListsOpensClosesAndSucceeds) {
    auto driver = addDumpController();
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(true));
    // A command without a buffer is refused as not found.
    std::string expected;
    // One message for each of the five table entries. Entry 0 is among them, so the validity list
    // is requested even though this controller has no statistics to call for it.
    for (int i = 0; i < 5; ++i) {
        expected +=
            "IOConnectCallStructMethod failed with status 0xe00002f0 on selector index " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(stderrText(), expected);
    EXPECT_EQ(driver->opens(), driver->closes());
}

TEST_F(StructuredLogDump, AnEmptyListIsSkippedAndAFailingHandlerFailsTheDump) {
    auto driver = answerEveryList(addDumpController());
    driver->setTunnel(15, "");
    driver->setTunnel(11, bytesOf(encodeValidityList({})));  // no records, and the list is wanted
    // The user figure is 2.5, so the validity handler runs, finds no records and fails. That
    // failure alone turns the result to false, but the loop goes on to the remaining lists.
    EXPECT_EQ(DumpStorageStructuredLog(pv::Bool(false)), pv::Bool(false));
    EXPECT_EQ(stderrText(), "data cannot be parsed");
    // The other lists are still logged.
    EXPECT_EQ(structuredRecords().size(), 6u);
    EXPECT_TRUE(submissions().empty());
}

// ---------------------------------------------------------------------------
// DumpNANDInfo

using DumpNANDInfoMerge = StructuredLogTest;

TEST_F(DumpNANDInfoMerge, AddsTheLegacyEntriesWithoutVersionsAndReplacesExistingKeys) {
    addDumpController()->setTunnel(13, statsBuffer({.bandErases = 3, .hostWrites = 77}));
    // The handle is const, yet DumpNANDInfo changes the dictionary it refers to: entries are
    // merged in place and the caller sees them through this same value.
    const pv::Value merged =
        pv::Dictionary({{"mine", pv::I32(1)}, {std::string(kNANDInfoNumLogicalWritesKey), pv::String("old")}});
    DumpNANDInfo(merged);

    pv::Value expected;
    {
        // Loads the same statistics independently to build the reference dictionary; the inner
        // scope ends that load before the comparison, and the dictionary outlives it.
        const LoadedLegacyStats stats;
        ASSERT_TRUE(stats.loaded());
        expected = createNANDInfoDictionary(stats.context(), true);
    }
    expected.set("mine", pv::I32(1));
    EXPECT_EQ(merged, expected);
    // hostWrites of 77 replaces the text "old" under the same key, as a 64-bit integer.
    EXPECT_EQ(merged.get(kNANDInfoNumLogicalWritesKey), pv::I64(77));
    // Checked separately because the equality above would also hold if both dictionaries carried
    // these keys.
    EXPECT_FALSE(merged.contains(kNANDInfoExportVersionKey));
    EXPECT_FALSE(merged.contains(kNANDInfoDriverVersionKey));
    EXPECT_FALSE(merged.contains(kNANDInfoDemoModeKey));
}

TEST_F(DumpNANDInfoMerge, WithoutAControllerAddsNothing) {
    const pv::Value merged = pv::Dictionary({{"mine", pv::I32(1)}});
    DumpNANDInfo(merged);
    // Without a controller there is nothing to merge, and the caller's own entry survives
    // untouched.
    EXPECT_EQ(merged, pv::Dictionary({{"mine", pv::I32(1)}}));
}

}  // namespace
