// The three list handlers of the structured storage log: what each logs for a
// well-formed list, and every line and answer for lists and characteristics
// that cannot be read, including counts that only 64-bit sizes catch.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "nandinfo/controller/library_state.hpp"
#include "synthetic/defects_list_encoder.hpp"
#include "synthetic/telemetry_list_encoder.hpp"
#include "synthetic/validity_list_encoder.hpp"
#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "structured_log_fixture.hpp"

namespace {

using namespace nandinfo;
using structured_log_test::Stats;
using structured_log_test::statsBuffer;
using structured_log_test::StructuredLogTest;

// The span does not own its bytes, so the vector must outlive it. A temporary such as the result
// of encodeValidityList lives until the end of the full expression, which is long enough for a
// handler called in that same expression, but a span stored from a temporary would dangle.
std::span<const std::uint8_t> view(const std::vector<std::uint8_t>& bytes) { return bytes; }

// The figures of a storage text report: its entry line after "name[pid]: ",
// split into key and text at each ";".
std::map<std::string, std::string> reportEntries(const std::string& report) {
    std::map<std::string, std::string> out;
    // The last blank line parts the report's heading from its entry line. Starting the search for
    // "]: " there keeps a heading value that contains the same characters from being taken for the
    // end of the process name and id. With no blank line the search covers the whole text, and
    // with no "]: " the map stays empty, so the callers' at() throws and fails the test.
    const std::size_t lineStart = report.rfind("\n\n");
    const std::size_t start = report.find("]: ", lineStart == std::string::npos ? 0 : lineStart);
    if (start == std::string::npos) return out;
    std::string line = report.substr(start + 3);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::size_t at = 0;
    // The last piece has no ";" after it, so its end becomes line.size() and at then moves one
    // past that, which ends the loop. An empty line takes a single pass that finds no colon and
    // adds nothing.
    while (at <= line.size()) {
        std::size_t end = line.find(';', at);
        if (end == std::string::npos) end = line.size();
        const std::string entry = line.substr(at, end - at);
        // Splitting at the last colon lets a key contain colons, while a text cannot.
        // "ValidityList[2]:10,7" becomes the key "ValidityList[2]" with the text "10,7". If a key
        // occurs twice, the later text replaces the earlier one.
        const std::size_t colon = entry.rfind(':');
        if (colon != std::string::npos) out[entry.substr(0, colon)] = entry.substr(colon + 1);
        at = end + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Validity list

using ValidityList = StructuredLogTest;

TEST_F(ValidityList, GroupsValuesByListNumberWithTheFiguresAndTheLegacyEntries) {
    // The hostWrites figure of this tunnel is what the report must show below as NumLogicalWrites,
    // so the two values of 1000 have to change together.
    addDumpController()->setTunnel(13, statsBuffer({.bandErases = 10, .hostWrites = 1000}));
    libraryState()->structuredLog.needValidityList = true;
    // The system figure appears in the report under the key IntermediateWamp. Both figures are
    // printed with two decimals, which is why 0.5 is expected as "0.50".
    libraryState()->structuredLog.currentUserWamp = 1.25;
    libraryState()->structuredLog.currentSysWamp = 0.5;
    // Two skipped entries come first; list 16 is past the 16 reported lists.
    const std::vector<ValidityRecord> records{{2, 10}, {5, -3}, {2, 7}, {16, 99}, {15, 1}};
    // Values with the same list number are joined by commas in the order of their records, even
    // when other records stand between them: {2, 10} and {2, 7} give "10,7" although {5, -3} lies
    // in the middle. The value 99 of list 16 must not show up anywhere.
    EXPECT_TRUE(handleValidityList(view(encodeValidityList(records, 2)), pv::Value(), "ZorvaANS3NVMeController"));

    const std::vector<std::string> reports = submissions();
    ASSERT_EQ(reports.size(), 1u);
    const auto entries = reportEntries(reports[0]);
    EXPECT_EQ(entries.at("UserWamp"), "1.25");
    EXPECT_EQ(entries.at("IntermediateWamp"), "0.50");
    EXPECT_EQ(entries.at("com.zorva.NANDInfo.NumLogicalWrites"), "1000");
    EXPECT_FALSE(entries.contains("com.zorva.NANDInfo.ExportVersion"));
    EXPECT_FALSE(entries.contains("com.zorva.NANDInfo.DemoMode"));
    std::map<std::string, std::string> lists;
    for (const auto& [key, text] : entries)
        if (key.starts_with("ValidityList[")) lists[key] = text;
    // Comparing the whole map also proves that lists without records get no entry at all, and that
    // neither list 16 nor the skipped entries left one behind.
    EXPECT_EQ(lists, (std::map<std::string, std::string>{
                         {"ValidityList[2]", "10,7"}, {"ValidityList[5]", "-3"}, {"ValidityList[15]", "1"}}));
    EXPECT_EQ(stderrText(), "");
}

// An empty buffer is a parse error once the list is wanted, as the next test shows. Getting true
// and no error line here therefore means that the flag is looked at before the buffer.
TEST_F(ValidityList, NotWantedAnswersTrueWithoutReadingTheBuffer) {
    libraryState()->structuredLog.needValidityList = false;
    EXPECT_TRUE(handleValidityList({}, pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_TRUE(submissions().empty());
    EXPECT_EQ(stderrText(), "");
}

// A list with S skipped entries and C records needs 8 + 8 x S + 20 x C bytes. One record needs 28,
// so 27 fails; one record after two skipped entries needs 8 + 16 + 20 = 44, so 43 fails. A count
// of zero records is refused too, however much room follows it.
TEST_F(ValidityList, ListsThatDoNotHoldTheirCountsCannotBeParsed) {
    libraryState()->structuredLog.needValidityList = true;
    // The header's counts and the buffer's real size are set independently, so a case can claim
    // more than it holds. The bytes after the header are zeros.
    auto withHeader = [](std::uint32_t records, std::uint32_t skipped, std::size_t totalBytes) {
        std::vector<std::uint8_t> out;
        appendValidityListHeader(out, records, skipped);
        out.resize(totalBytes, 0);
        return out;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> buffer;
    } cases[] = {
        {"empty", {}},
        {"shorter than its counts", {1, 0, 0, 0, 0, 0, 0}},
        {"no records", withHeader(0, 0, 64)},
        {"one byte short of its record", withHeader(1, 0, 27)},
        {"one byte short after skipped entries", withHeader(1, 2, 43)},
        // In 32 bits 8 + 8 x S wraps to 0 and the record would seem to fit.
        {"skip count past 32-bit sizes", withHeader(1, 0xFFFFFFFF, 28)},
        // In 32 bits 20 x C wraps to 4.
        {"record count past 32-bit sizes", withHeader(0x0CCCCCCD, 0, 64)},
    };
    for (const auto& c : cases) {
        // The log is emptied before each case so that the exact comparison of the error text sees
        // this case's line alone, not those of the cases before it.
        device.logs().clear();
        EXPECT_FALSE(handleValidityList(view(c.buffer), pv::Value(), "ZorvaANS3NVMeController")) << c.what;
        EXPECT_EQ(stderrText(), "data cannot be parsed") << c.what;
    }
    EXPECT_TRUE(submissions().empty());
}

// ---------------------------------------------------------------------------
// Telemetry list

using TelemetryList = StructuredLogTest;

// The two buses carry different values in the same places, so reading a bus at the wrong offset or
// logging one bus twice would show up in the comparisons.
TEST_F(TelemetryList, OneRecordPerBusWithItsBusRecordAndCounters) {
    std::vector<TelemetryBus> buses(2);
    // Each pair is a word's index in the bus's block and its value. Words not named here are not
    // checked below.
    buses[0].blockWords = {{0, 11}};
    buses[0].record = {1, 2, 3, 4, 5, 6, 7, 8};
    buses[1].blockWords = {{0, 22}, {8, 0xFFFFFFFF}};
    buses[1].record = {-5, 20, 30, 40, 50, 60, 70, 80};
    const std::vector<std::uint8_t> list = encodeTelemetryList(buses);
    // Each bus takes 4128 bytes, so two take 8256. The bounds test further down relies on the same
    // size.
    ASSERT_EQ(list.size(), 8256u);

    // The number of buses comes from the characteristics, not from the length of the list, so the
    // argument 2 has to match the two buses encoded above.
    EXPECT_TRUE(handleTelemetryList(view(list), structured_log_test::s4eCharacteristics(2), "ZorvaANS3NVMeController"));
    const std::vector<pv::Value> records = structuredRecords();
    ASSERT_EQ(records.size(), 2u);
    const std::vector<std::string> busKeys{"RD", "PE", "Max_PE_rate", "t0", "Ret", "block_type", "num_pages"};
    for (std::size_t b = 0; b < 2; ++b) {
        const std::vector<std::string> keys = records[b].keys();
        // The seven bus record words first, then the 168 counters of an S4E bus.
        ASSERT_EQ(keys.size(), 7u + 168u);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), busKeys);
        // Each bus record is filled with eight values but busKeys names seven, so the loop
        // compares the first seven by position. The -5 of the second bus checks that the words are
        // read as signed.
        for (std::size_t w = 0; w < busKeys.size(); ++w) {
            EXPECT_EQ(records[b].get(busKeys[w]), pv::I32(buses[b].record[w])) << b << " " << busKeys[w];
        }
    }
    EXPECT_EQ(records[0].get("readStage[0]"), pv::I32(11));
    EXPECT_EQ(records[1].get("readStage[0]"), pv::I32(22));
    EXPECT_EQ(records[1].get("readStage[29]"), pv::I32(-1));  // S4E takes readStage[29] from word 8
    EXPECT_EQ(stderrText(), "");
}

// The same bytes are read twice with only the manufacturer-id changed, so a different result can
// come from the choice of map alone. The id starting with AD must find the 5 in word 263, the one
// starting with 45 the 6 in word 265.
TEST_F(TelemetryList, TheManufacturerPicksTheMapOfOtherChips) {
    std::vector<TelemetryBus> buses(1);
    // readStage[8]: word 263 in the SK hynix map, 265 in the others.
    buses[0].blockWords = {{263, 5}, {265, 6}};
    // The chip-id must not be S4E here, since that chip has its own map with 168 counters, against
    // the 120 counted at the end of this test.
    const auto characteristics = [](const char* manufacturer) {
        return pv::Dictionary(
            {{"chip-id", pv::String("X1")}, {"manufacturer-id", pv::String(manufacturer)}, {"num-bus", pv::I32(1)}});
    };
    const std::vector<std::uint8_t> list = encodeTelemetryList(buses);
    EXPECT_TRUE(handleTelemetryList(view(list), characteristics("AD8252232100"), "ZorvaANS3NVMeController"));
    EXPECT_TRUE(handleTelemetryList(view(list), characteristics("4582603a57ff"), "ZorvaANS3NVMeController"));
    const std::vector<pv::Value> records = structuredRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].get("readStage[8]"), pv::I32(5));
    EXPECT_EQ(records[1].get("readStage[8]"), pv::I32(6));
    EXPECT_EQ(records[0].count(), 7u + 120u);
}

// Zero buses need zero bytes, so even an empty buffer passes the bounds check and the handler
// succeeds without a record.
TEST_F(TelemetryList, NoBusesLogsNothingAndSucceeds) {
    EXPECT_TRUE(handleTelemetryList({}, structured_log_test::s4eCharacteristics(0), "ZorvaANS3NVMeController"));
    EXPECT_TRUE(structuredRecords().empty());
}

TEST_F(TelemetryList, BusesMustFitInTheBufferCountedIn64Bits) {
    // Four buses of 4128 bytes fill exactly 16512, the smallest buffer that may pass. A bus made
    // of zeros is still logged, as the four records show.
    const std::vector<std::uint8_t> four(16512, 0);
    EXPECT_TRUE(handleTelemetryList(view(four), structured_log_test::s4eCharacteristics(4), "ZorvaANS3NVMeController"));
    EXPECT_EQ(structuredRecords().size(), 4u);

    // One byte is missing from the fourth bus. The first three would fit, yet none of them may be
    // logged, because the bounds are checked for all buses before the first record is written.
    const std::vector<std::uint8_t> short4(16511, 0);
    // 4128 x 2^30 is 0 in 32 bits.
    for (const auto& [buffer, buses] : {std::pair{&short4, 4}, std::pair{&four, 0x40000000}}) {
        device.logs().clear();
        EXPECT_FALSE(handleTelemetryList(view(*buffer), structured_log_test::s4eCharacteristics(buses),
                                         "ZorvaANS3NVMeController"))
            << buses;
        EXPECT_EQ(stderrText(), "ERROR: Attempting to parse beyond the bounds of the buffer\n") << buses;
    }
    // The count is still the four records of the first call, so neither failing call logged a part
    // of its list. Defects lists behave differently and keep the entries that fit.
    EXPECT_EQ(structuredRecords().size(), 4u);
}

TEST_F(TelemetryList, CharacteristicsThatCannotBeReadFailWithTheirLine) {
    // Each case starts from valid one-bus characteristics and changes a single key, so the line it
    // produces can be blamed on that key.
    const auto with = [](const char* key, pv::Value value) {
        pv::Value d = structured_log_test::s4eCharacteristics(1);
        d.set(key, std::move(value));
        return d;
    };
    // One line serves two causes: a chip-id too long for 64 bytes including its terminator, and
    // one that cannot be converted. 64 characters need 65 bytes and fail, while 63 just fit, as
    // the last call of this test checks.
    const std::string tooSmall =
        "ERROR: Unable to obtain chip-id as conversion from the UniChar contents of PVString failed, or the buffer "
        "of 64 bytes is too small\n";
    // For the chip-id and the manufacturer-id, a missing value and one of the wrong type have
    // lines of their own. For num-bus, a missing value, a text and a negative number share one
    // line.
    const struct {
        pv::Value characteristics;
        std::string line;
    } cases[] = {
        {pv::Value(), "ERROR: Could not parse the Device Characteristics dictionary\n"},
        {pv::String("S4E"), "ERROR: Could not parse the Device Characteristics dictionary\n"},
        {with("chip-id", pv::Value()), "ERROR: Could not determine the chip-id\n"},
        {with("chip-id", pv::I32(4)), "ERROR: chip-id is not stored as a PVStringTypeID\n"},
        {with("chip-id", pv::String(std::string(64, 'S'))), tooSmall},
        {with("chip-id", pv::String("S4E\u2713")), tooSmall},  // no place in the system encoding
        {with("manufacturer-id", pv::Value()), "ERROR: Could not determine the manufacturer-id\n"},
        {with("manufacturer-id", pv::Data(std::vector<std::uint8_t>{0x45})),
         "ERROR: manufacturer-id is not stored as a PVStringTypeID\n"},
        {with("manufacturer-id", pv::String("45\u2713")), "ERROR: manufacturer-id is NULL\n"},
        {with("num-bus", pv::Value()), "ERROR: could not determine the number of channels\n"},
        {with("num-bus", pv::String("2")), "ERROR: could not determine the number of channels\n"},
        {with("num-bus", pv::I32(-1)), "ERROR: could not determine the number of channels\n"},
    };
    // The list holds one whole bus, so a failure below cannot come from the bounds check.
    const std::vector<std::uint8_t> list(4128, 0);
    for (const auto& c : cases) {
        device.logs().clear();
        EXPECT_FALSE(handleTelemetryList(view(list), c.characteristics, "ZorvaANS3NVMeController"))
            << c.characteristics.describe();
        EXPECT_EQ(stderrText(), c.line) << c.characteristics.describe();
    }
    EXPECT_TRUE(structuredRecords().empty());

    // 63 bytes still fit the chip id's buffer.
    EXPECT_TRUE(handleTelemetryList(view(list), with("chip-id", pv::String(std::string(63, 'S'))), "x"));
}

// ---------------------------------------------------------------------------
// Defects list

using DefectsList = StructuredLogTest;

// Sets only the reason and the mode, the sixth and ninth fields, and leaves the rest zero, for
// tests that look at nothing but how reasons are logged.
DefectEntry defect(std::uint32_t reason, std::uint32_t mode) { return DefectEntry{0, 0, 0, 0, 0, reason, 0, 0, mode}; }

TEST_F(DefectsList, SummaryThenOneRecordPerEntryWithEveryField) {
    pv::Value characteristics = structured_log_test::s4eCharacteristics();
    characteristics.set("nand-device-desc", pv::I64(0x100000005));  // read as signed 32-bit
    // The values sit at the edges of their types. 0xFFFF must come out as 65535 and not as -1,
    // while the temperature byte 0xF6 is signed and must come out as 246 - 256 = -10. Mode 0 in
    // the last place leaves the reason 6 as it is.
    const std::vector<DefectEntry> entries{
        {0xFFFF, 2, 3, 4, 5, 6, 7, static_cast<std::int8_t>(0xF6), 0},
    };
    EXPECT_TRUE(handleDefectsList(view(encodeDefectsList(38, entries)), characteristics, "ZorvaANS3NVMeController"));
    const std::vector<pv::Value> records = structuredRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0],
              pv::Dictionary({{"Factory Count", pv::I32(38)}, {"com.zorva.NANDInfo.nandDesc", pv::I32(5)}}));
    EXPECT_EQ(records[1], pv::Dictionary({{"Bus", pv::I32(65535)},
                                          {"CE", pv::I32(2)},
                                          {"CAU", pv::I32(3)},
                                          {"Block", pv::I32(4)},
                                          {"Cycle", pv::I32(5)},
                                          {"Reason", pv::I32(6)},
                                          {"Page", pv::I32(7)},
                                          {"Temperature", pv::I8(-10)}}));
    EXPECT_EQ(records[1].keys(),
              (std::vector<std::string>{"Bus", "CE", "CAU", "Block", "Cycle", "Reason", "Page", "Temperature"}));
}

// Mode 0 keeps the reason, mode 1 adds 200 and mode 2 adds 100, so a reason of 7 becomes 7, 207
// and 107. Mode 3 keeps the 7 and logs a line, but the handler still succeeds. For RIRArozida the
// reason is kept in all four cases and no line is logged.
TEST_F(DefectsList, TheDefectModeAdjustsReasonsExceptOnRIRArozida) {
    const std::vector<DefectEntry> entries{defect(7, 0), defect(7, 1), defect(7, 2), defect(7, 3)};
    const std::vector<std::uint8_t> list = encodeDefectsList(0, entries);
    EXPECT_TRUE(handleDefectsList(view(list), pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_EQ(stderrText(), "Encountered unexpected defectMode: 0x3");
    device.logs().clear();
    EXPECT_TRUE(handleDefectsList(view(list), pv::Value(), "RIRArozida"));
    EXPECT_EQ(stderrText(), "");

    const std::vector<pv::Value> records = structuredRecords();
    // Two calls each log a summary and four entries, which makes ten records.
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0], pv::Dictionary({{"Factory Count", pv::I32(0)}}));  // no characteristics: no nandDesc
    std::vector<std::int32_t> reasons;
    // Summaries have no Reason, so they drop out here. The first four reasons belong to the first
    // call and the last four to RIRArozida.
    for (const pv::Value& r : records)
        if (r.contains("Reason")) reasons.push_back(r.get("Reason").asI32());
    EXPECT_EQ(reasons, (std::vector<std::int32_t>{7, 207, 107, 7, 7, 7, 7, 7}));
}

// A header that announces zero entries is a complete list, so this succeeds where a header cut
// short fails.
TEST_F(DefectsList, NoEntriesLogsTheSummaryAlone) {
    EXPECT_TRUE(handleDefectsList(view(encodeDefectsList(12, {})), pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_EQ(structuredRecords(), (std::vector<pv::Value>{pv::Dictionary({{"Factory Count", pv::I32(12)}})}));
}

// Failure does not undo what was logged: the summary and the entries before the cut stay, so
// callers cannot take false to mean that nothing was written.
TEST_F(DefectsList, ATruncatedListLogsTheWholeEntriesThatFitAndFails) {
    std::vector<std::uint8_t> cut;
    appendDefectsListHeader(cut, 1, 3);
    appendDefectEntry(cut, defect(1, 0));
    appendDefectEntry(cut, defect(2, 0));
    cut.resize(cut.size() + 16, 0);  // half of the third
    // In 32 bits 12 + 32 x E would wrap below the buffer's size.
    std::vector<std::uint8_t> huge;
    appendDefectsListHeader(huge, 1, 0xFFFFFFFF);
    appendDefectEntry(huge, defect(3, 0));

    EXPECT_FALSE(handleDefectsList(view(cut), pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_EQ(stderrText(), "data cannot be parsed");
    device.logs().clear();
    EXPECT_FALSE(handleDefectsList(view(huge), pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_EQ(stderrText(), "data cannot be parsed");
    // Marking summaries with -1 shows the order of all records in one comparison: a summary with
    // reasons 1 and 2 from the first list, then a summary with reason 3 from the second.
    std::vector<std::int32_t> reasons;
    for (const pv::Value& r : structuredRecords())
        reasons.push_back(r.contains("Reason") ? r.get("Reason").asI32() : -1);
    EXPECT_EQ(reasons, (std::vector<std::int32_t>{-1, 1, 2, -1, 3}));  // -1: a summary
}

TEST_F(DefectsList, AListShorterThanItsHeaderLogsNothing) {
    // The header takes 12 bytes, so 11 is the longest buffer that must fail before even the
    // summary is logged.
    const std::vector<std::uint8_t> list(11, 0);
    EXPECT_FALSE(handleDefectsList(view(list), pv::Value(), "ZorvaANS3NVMeController"));
    EXPECT_EQ(stderrText(), "data cannot be parsed");
    EXPECT_TRUE(structuredRecords().empty());
}

}  // namespace
