// nandinfo telemetry: a telemetry list from a file, decoded bus by bus with the
// characteristics given on the command line, and the lists and arguments that
// the structured log dump would refuse (exit 1) or that cannot be passed at all
// (exit 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "synthetic/telemetry_list_encoder.hpp"
#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// output stays at its default when the tool prints no JSON, as can happen when the arguments are
// refused.
struct Telemetry {
    ToolRun run;
    pv::Value output;  // the whole JSON object, typed
};

// The bus count and the ids are passed as text and not as numbers, so that tests can send values
// the tool has to reject, such as "two" or "4294967297". The typed format keeps the integer type
// of each value, which plain JSON would lose.
Telemetry telemetry(const TempDir& dir, const std::string& file, const std::string& chipId,
                    const std::string& manufacturer, const std::string& buses) {
    Telemetry t;
    t.run = runTool(DIAG_TOOL_NANDINFO, {"--state", dir.file("state"), "--format", "typed", "telemetry", file,
                                         "--chip-id", chipId, "--manufacturer-id", manufacturer, "--num-bus", buses});
    const diag::Result<pv::Value> json = pv::fromJson(t.run.out);
    if (json.ok()) t.output = json.value();
    return t;
}

// cut takes that many bytes off the end of the encoded list and must not exceed its size. The file
// name is fixed, so a second call with the same dir replaces the first list.
std::string listFile(const TempDir& dir, const std::vector<nandinfo::TelemetryBus>& buses, std::size_t cut = 0) {
    std::vector<std::uint8_t> bytes = nandinfo::encodeTelemetryList(buses);
    bytes.resize(bytes.size() - cut);
    dir.write("telemetry.bin", std::string(bytes.begin(), bytes.end()));
    return dir.file("telemetry.bin");
}

TEST(TelemetryCommand, OneDictionaryPerBusInBusOrderEveryValueASigned32BitInteger) {
    const TempDir dir;
    std::vector<nandinfo::TelemetryBus> buses(2);
    // Each pair in blockWords is a word index and its value. The two buses get different values at
    // word 0, so a decoder that read the first bus twice would be caught.
    buses[0].blockWords = {{0, 11}};
    buses[0].record = {1, 2, 3, 4, 5, 6, 7, 99};
    buses[1].blockWords = {{0, 22}, {8, 0xFFFFFFFF}};
    buses[1].record = {-5, 20, 30, 40, 50, 60, 70, 99};
    const Telemetry t = telemetry(dir, listFile(dir, buses), "S4E", "4582603a5700", "2");
    ASSERT_EQ(t.run.exitCode, 0) << t.run.err;
    const pv::Value result = t.output.get("result");
    ASSERT_TRUE(result.isArray()) << t.run.out;
    ASSERT_EQ(result.count(), 2u);

    const std::vector<std::string> busKeys{"RD", "PE", "Max_PE_rate", "t0", "Ret", "block_type", "num_pages"};
    for (std::size_t b = 0; b < 2; ++b) {
        const pv::Value bus = result.at(b);
        const std::vector<std::string> keys = bus.keys();
        // The seven bus record words (the eighth is not read), then the 168 S4E counters.
        ASSERT_EQ(keys.size(), 7u + 168u);
        // The assertion on the size comes first because begin() + 7 needs at least seven keys. The
        // order matters too: the record's words lead and the counters follow.
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), busKeys);
        for (std::size_t w = 0; w < busKeys.size(); ++w) {
            // record[w] belongs to busKeys[w], so the second bus must show RD as -5, which also
            // proves that the sign survives.
            EXPECT_EQ(bus.get(busKeys[w]), pv::I32(buses[b].record[w])) << b << " " << busKeys[w];
        }
        for (const std::string& key : keys) EXPECT_EQ(bus.get(key).numberType(), pv::NumberType::i32) << key;
    }
    EXPECT_EQ(result.at(0).get("readStage[0]"), pv::I32(11));
    EXPECT_EQ(result.at(1).get("readStage[0]"), pv::I32(22));
    // For S4E, word 8 of the block is readStage[29]. Its bits 0xFFFFFFFF read as a signed 32-bit
    // integer are -1, not 4294967295.
    EXPECT_EQ(result.at(1).get("readStage[29]"), pv::I32(-1));
    EXPECT_EQ(t.run.err, "");
}

// X1 is a chip without a map of its own here, so the manufacturer id decides. One file serves both
// runs with 5 at word 263 and 6 at word 265, and the value that comes out tells which word was
// read.
TEST(TelemetryCommand, OtherChipsReadTheCountersByTheManufacturer) {
    const TempDir dir;
    std::vector<nandinfo::TelemetryBus> buses(1);
    // readStage[8]: word 263 in the SK hynix map, 265 in the others.
    buses[0].blockWords = {{263, 5}, {265, 6}};
    const std::string file = listFile(dir, buses);
    const Telemetry hynix = telemetry(dir, file, "X1", "AD8252232100", "1");
    const Telemetry sandisk = telemetry(dir, file, "X1", "4582603a57ff", "1");
    ASSERT_EQ(hynix.run.exitCode, 0) << hynix.run.err;
    ASSERT_EQ(sandisk.run.exitCode, 0) << sandisk.run.err;
    EXPECT_EQ(hynix.output.get("result").at(0).get("readStage[8]"), pv::I32(5));
    EXPECT_EQ(sandisk.output.get("result").at(0).get("readStage[8]"), pv::I32(6));
    // This map has 120 counters where S4E has 168, so a bus has 127 entries in place of 175.
    EXPECT_EQ(hynix.output.get("result").at(0).count(), 7u + 120u);
}

// Zero buses is a valid request: the result is there as an empty array, unlike a refused list,
// which has no result at all.
TEST(TelemetryCommand, NoBusesIsAnEmptyList) {
    const TempDir dir;
    const Telemetry t = telemetry(dir, listFile(dir, {}), "S3E", "4582603a5700", "0");
    EXPECT_EQ(t.run.exitCode, 0) << t.run.err;
    EXPECT_EQ(t.output.get("result"), pv::Array());
}

// The first two rows ask for more data than the file holds, once by cutting a byte from two buses
// and once by asking for three. In the others the list is whole and an argument is refused: a
// count of -1, a "g" among the hex digits, and a chip id of 64 characters.
TEST(TelemetryCommand, WhatTheDumpRefusesExitsOneWithItsMessage) {
    const struct {
        const char* what;
        std::string chipId;
        const char* manufacturer;
        const char* buses;
        std::size_t cut;  // bytes missing from a two-bus list
        const char* message;
    } cases[] = {
        {"one byte short", "S4E", "4582603a5700", "2", 1,
         "ERROR: Attempting to parse beyond the bounds of the buffer\n"},
        {"more buses than the list holds", "S4E", "4582603a5700", "3", 0,
         "ERROR: Attempting to parse beyond the bounds of the buffer\n"},
        {"negative bus count", "S4E", "4582603a5700", "-1", 0, "ERROR: could not determine the number of channels\n"},
        {"bad manufacturer", "S4E", "4582g03a5700", "2", 0,
         "ERROR: manufacturer-id \"4582g03a5700\" is not hexadecimal"},
        {"chip id too long", std::string(64, 'S'), "4582603a5700", "2", 0, "ERROR: Unable to obtain chip-id"},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        const Telemetry t = telemetry(dir, listFile(dir, std::vector<nandinfo::TelemetryBus>(2), c.cut), c.chipId,
                                      c.manufacturer, c.buses);
        EXPECT_EQ(t.run.exitCode, 1) << c.what << ": " << t.run.err;
        EXPECT_NE(t.run.err.find(c.message), std::string::npos) << c.what << ": " << t.run.err;
        // A refused list still prints a JSON object. Checking that first gives the next line its
        // meaning, since a value that is no dictionary would have no result either.
        EXPECT_TRUE(t.output.isDictionary()) << c.what << ": " << t.run.out;
        EXPECT_FALSE(t.output.contains("result")) << c.what << ": " << t.run.out;
    }
}

TEST(TelemetryCommand, WhatCannotBePassedExitsTwo) {
    const TempDir dir;
    const std::string file = listFile(dir, std::vector<nandinfo::TelemetryBus>(1));
    // Past the limit by one byte; sparse, so it costs no disk.
    dir.write("huge.bin", "");
    // The limit is 128 MiB, 134217728 bytes, and the file is one byte longer.
    std::filesystem::resize_file(dir.file("huge.bin"), (128ull << 20) + 1);
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1, the right count for this file, and the
    // run would succeed, so the row proves that the number is checked before it is narrowed.
    // message holds the file or option that the error has to name.
    const struct {
        const char* what;
        std::string file;
        const char* manufacturer;
        const char* buses;
        const char* message;
    } cases[] = {
        {"missing file", dir.file("absent.bin"), "4582603a5700", "1", "absent.bin"},
        {"file past the limit", dir.file("huge.bin"), "4582603a5700", "1", "huge.bin"},
        {"bus count past 32 bits", file, "4582603a5700", "4294967297", "--num-bus"},
        {"bus count not a number", file, "4582603a5700", "two", "--num-bus"},
        {"empty manufacturer", file, "", "1", "--manufacturer-id"},
    };
    for (const auto& c : cases) {
        const Telemetry t = telemetry(dir, c.file, "S4E", c.manufacturer, c.buses);
        EXPECT_EQ(t.run.exitCode, 2) << c.what << ": " << t.run.err;
        EXPECT_NE(t.run.err.find(c.message), std::string::npos) << c.what << ": " << t.run.err;
    }
    // The tool is run directly because telemetry() puts --chip-id on every command line. The other
    // arguments are complete, so the missing option is what the error must name.
    const ToolRun withoutChip = runTool(DIAG_TOOL_NANDINFO, {"--state", dir.file("state"), "telemetry", file,
                                                             "--manufacturer-id", "45", "--num-bus", "1"});
    EXPECT_EQ(withoutChip.exitCode, 2);
    EXPECT_NE(withoutChip.err.find("--chip-id"), std::string::npos) << withoutChip.err;
}

TEST(TelemetryCommand, HelpListsTheCommandWithItsExample) {
    const TempDir dir;
    const ToolRun all = runTool(DIAG_TOOL_NANDINFO, {"--help"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_NE(all.out.find("telemetry"), std::string::npos) << all.out;
    const ToolRun one = runTool(DIAG_TOOL_NANDINFO, {"telemetry", "--help"});
    EXPECT_EQ(one.exitCode, 0);
    // The last entry is one string made of two adjacent literals, so the example has to appear in
    // the help unbroken, on a single line.
    for (const char* text : {"--chip-id", "--manufacturer-id", "--num-bus",
                             "nandinfo telemetry telemetry.bin --chip-id S4E --manufacturer-id 4582603a5700 "
                             "--num-bus 2"}) {
        EXPECT_NE(one.out.find(text), std::string::npos) << text << "\n" << one.out;
    }
}

}  // namespace
