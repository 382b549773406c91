// nandinfo decode: counter buffers from files, the failures that exit 1 with
// the library's reason, and the files that cannot be passed at all (exit 2).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "synthetic/plausible_values.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Runs the built nandinfo tool on counter files written to a temporary directory and checks its
// exit code, error text and typed JSON. Buffers come from the encoders and plausible-value helpers
// as byte vectors; bytesOf() turns them into the string that TempDir writes, and decode() runs the
// tool and reads its output back. The tests go from complete FTL, MSP and legacy files, through
// files that decode partly or not at all (exit 1), to files that are refused before decoding (exit
// 2).
std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The raw run is kept beside the parsed output, since a failing run is judged by its exit code and
// error text as well as its JSON.
struct Decode {
    ToolRun run;
    pv::Value output;  // the whole JSON object, typed
};

// Asks for typed JSON so that integer width and sign survive the round trip; the comparisons with
// U32, I32 and U64 below depend on it.
Decode decode(const TempDir& dir, const std::string& kind, const std::string& file) {
    Decode d;
    d.run = runTool(DIAG_TOOL_NANDINFO, {"--state", dir.file("state"), "--format", "typed", "decode", kind, file});
    const diag::Result<pv::Value> json = pv::fromJson(d.run.out);
    // Output that is not JSON leaves the value as constructed and does not fail here, because the
    // runs that exit 2 print nothing on standard output.
    if (json.ok()) d.output = json.value();
    return d;
}

TEST(DecodeCommand, FTLFileOfEveryKey) {
    const TempDir dir;
    dir.write("ftl.bin", bytesOf(nandinfo::plausibleFTLBuffer(3)));
    const Decode d = decode(dir, "ftl", dir.file("ftl.bin"));
    EXPECT_EQ(d.run.exitCode, 0) << d.run.err;
    const pv::Value result = d.output.get("result");
    // Arrays are spread out with one entry per element, so this counts values, not keys.
    EXPECT_EQ(result.count(), 2164u);
    // The last argument, 3, is the same one the buffer was made with. Both must change together,
    // or the expected values no longer match the file.
    EXPECT_EQ(result.get("version"), pv::U64(nandinfo::plausibleFTLValue(*nandinfo::findStatsBufferKey(1), 0, 3)));
    EXPECT_EQ(result.get("CacheDepthVsThroughput_255"),
              pv::U64(nandinfo::plausibleFTLValue(*nandinfo::findStatsBufferKey(460), 255, 3)));
    EXPECT_FALSE(d.output.contains("error")) << d.run.out;
}

TEST(DecodeCommand, MSPFileOfEveryKey) {
    const TempDir dir;
    dir.write("msp.bin", bytesOf(nandinfo::plausibleMSPBuffer(5)));
    const Decode d = decode(dir, "msp", dir.file("msp.bin"));
    EXPECT_EQ(d.run.exitCode, 0) << d.run.err;
    const pv::Value result = d.output.get("result");
    std::size_t values = 0;
    // The expected total is summed from the key table, so it follows the table when a key is
    // added, unlike the fixed FTL figure.
    for (const nandinfo::MSPStatsKey& key : nandinfo::mspStatsKeys()) values += key.count;
    EXPECT_EQ(result.count(), values);
    const nandinfo::MSPStatsKey& temperature = *nandinfo::findMSPStatsKey(0x2003);
    // Element 15 has its index joined straight to the name, where FTL names put an underscore
    // before it. A key with one element, like readFail, has no index at all.
    EXPECT_EQ(result.get("lower_die_temperature15"), pv::U64(nandinfo::plausibleMSPValue(temperature, 15, 5)));
    EXPECT_EQ(result.get("readFail"), pv::U64(nandinfo::plausibleMSPValue(*nandinfo::findMSPStatsKey(0x1029), 0, 5)));
}

// The records are deliberately not in key order, so that the tests can tell file order from sorted
// order. The failure test appends to the same bytes.
std::vector<std::uint8_t> legacyRecords() {
    std::vector<std::uint8_t> out;
    nandinfo::appendCounterRecord(out, 53, {3});                    // exportVersion
    nandinfo::appendCounterRecord(out, 4, {1000});                  // hostWrites
    nandinfo::appendCounterRecord(out, 52, {0x100000005});          // numVirtualBlocks, wider than its slot
    nandinfo::appendCounterRecord(out, 265, {10, 11, 12, 13, 14});  // readCountHisto
    return out;
}

TEST(DecodeCommand, LegacyFileGivesThePairsInOrderThenTheSlots) {
    const TempDir dir;
    dir.write("legacy.bin", bytesOf(legacyRecords()));
    const Decode d = decode(dir, "legacy", dir.file("legacy.bin"));
    EXPECT_EQ(d.run.exitCode, 0) << d.run.err;
    const pv::Value result = d.output.get("result");
    ASSERT_EQ(result.keys(), (std::vector<std::string>{"pairs", "slots"}));
    const pv::Value pairs = result.get("pairs");
    // The pairs follow the order of the records in the file, and the five-element histogram
    // becomes five numbered names.
    EXPECT_EQ(pairs.keys(),
              (std::vector<std::string>{"exportVersion", "hostWrites", "numVirtualBlocks", "readCountHisto0",
                                        "readCountHisto1", "readCountHisto2", "readCountHisto3", "readCountHisto4"}));
    // The pair keeps the full 64-bit value, while the slot further down is 32 bits wide and holds
    // its low half: 0x100000005 becomes 5.
    EXPECT_EQ(pairs.get("numVirtualBlocks"), pv::U64(0x100000005));
    const pv::Value slots = result.get("slots");
    EXPECT_EQ(slots.keys().front(), "exportVersion");
    // The file has four records but the slots form a fixed set, so those without a record still
    // appear: driverVersion as -1 and hostReads as 0.
    EXPECT_EQ(slots.count(), 19u);
    EXPECT_EQ(slots.get("exportVersion"), pv::U32(3));
    EXPECT_EQ(slots.get("driverVersion"), pv::I32(-1));
    EXPECT_EQ(slots.get("numVirtualBlocks"), pv::U32(5));
    EXPECT_EQ(slots.get("hostWrites"), pv::U64(1000));
    EXPECT_EQ(slots.get("hostReads"), pv::U64(0));
    EXPECT_EQ(slots.get("readCountHisto"),
              pv::Array({pv::U64(10), pv::U64(11), pv::U64(12), pv::U64(13), pv::U64(14)}));
}

// Output is expected despite exit 1: the records before the bad one must still be shown, so a
// script has to look at the exit code and not at the presence of a result.
TEST(DecodeCommand, LegacyFailureExitsOneAndStillShowsWhatDecoded) {
    const TempDir dir;
    std::vector<std::uint8_t> bytes = legacyRecords();
    // The extra header comes after four good records, so the failure happens once they have been
    // taken in.
    nandinfo::appendCounterHeader(bytes, 0x30000001, 0);
    dir.write("legacy.bin", bytesOf(bytes));
    const Decode d = decode(dir, "legacy", dir.file("legacy.bin"));
    EXPECT_EQ(d.run.exitCode, 1);
    EXPECT_NE(d.run.err.find("decode legacy: " + dir.file("legacy.bin")), std::string::npos) << d.run.err;
    const pv::Value result = d.output.get("result");
    EXPECT_EQ(result.get("pairs").get("exportVersion"), pv::U64(3));
    // On failure exportVersion is 3 among the pairs but 0 in the slots, while hostWrites is filled
    // in both. A slot version of 0 therefore goes with an incomplete decode.
    EXPECT_EQ(result.get("slots").get("exportVersion"), pv::U32(0));
    EXPECT_EQ(result.get("slots").get("hostWrites"), pv::U64(1000));
}

TEST(DecodeCommand, NothingDecodedExitsOneWithTheLibrarysReason) {
    std::vector<std::uint8_t> ftlEndOnly;
    nandinfo::appendCounterEndMarker(ftlEndOnly);
    std::vector<std::uint8_t> mspShort;  // a one-element key with 2 bytes: no value, a size message
    // The key 0x1029 is 4137 in decimal, the number shown in the expected message. One element
    // needs 1*4 bytes and gets 2, so the value is dropped.
    nandinfo::appendMSPBytes(mspShort, 0x1029, std::vector<std::uint8_t>{1, 2});
    struct Case {
        const char* kind;
        std::string bytes;
        const char* libraryError;  // null: the library recorded none
    };
    const Case cases[] = {
        {"ftl", bytesOf(ftlEndOnly), nullptr},
        {"ftl", "", nullptr},
        {"msp", "", "ASPMSPParseBufferToCxt: Passed in invalid buffer or empty buffer"},
        {"msp", bytesOf(mspShort),
         "ASPMSPParseBufferToCxt: readFail(4137): cfg 1 elements; (1*4) cfg bytes != (2) buffer bytes"},
        {"legacy", "", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh directory per case keeps one file or state from reaching the next.
        const TempDir dir;
        dir.write("b.bin", c.bytes);
        const Decode d = decode(dir, c.kind, dir.file("b.bin"));
        SCOPED_TRACE(std::string(c.kind) + " of " + std::to_string(c.bytes.size()) + " bytes");
        EXPECT_EQ(d.run.exitCode, 1);
        EXPECT_NE(d.run.err.find("nandinfo: decode " + std::string(c.kind) + ": " + dir.file("b.bin")),
                  std::string::npos)
            << d.run.err;
        // Without a recorded reason the JSON must leave the error key out altogether; with one,
        // the same text has to appear in both the JSON and standard error.
        if (c.libraryError == nullptr) {
            EXPECT_FALSE(d.output.contains("error")) << d.run.out;
        } else {
            EXPECT_EQ(d.output.get("error"), pv::String(c.libraryError)) << d.run.out;
            EXPECT_NE(d.run.err.find(c.libraryError), std::string::npos) << d.run.err;
        }
    }
}

// A file of `size` bytes that takes no room on disk.
void makeSparse(const std::string& path, off_t size) {
    // The assertions need a function returning void, and a failure leaves this helper without
    // ending the calling test.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Growing a file with ftruncate leaves a hole that reads as zeros, so gigabytes can be claimed
    // without writing them.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST(DecodeCommand, FilesThatCannotBePassedExitTwoNamingThem) {
    const TempDir dir;
    // The shift is done in off_t because 1 << 32 does not fit an int. Both sizes, 4294967296 and
    // 2147483648, lie well above the limit of 134217728 bytes, which is 128 MiB.
    makeSparse(dir.file("4g.bin"), off_t{1} << 32);
    makeSparse(dir.file("2g.bin"), off_t{1} << 31);
    struct Case {
        const char* kind;
        std::string file;
        std::string message;
    };
    // The device is refused for its file type: reading /dev/zero has no end, so a size limit alone
    // would not describe it.
    const Case cases[] = {
        {"ftl", dir.file("missing.bin"), "cannot read " + dir.file("missing.bin") + ": No such file or directory"},
        {"legacy", dir.path(), "cannot read " + dir.path() + ": Is a directory"},
        {"ftl", dir.file("4g.bin"), dir.file("4g.bin") + " is larger than 134217728 bytes"},
        {"legacy", dir.file("4g.bin"), dir.file("4g.bin") + " is larger than 134217728 bytes"},
        {"msp", dir.file("2g.bin"), dir.file("2g.bin") + " is larger than 134217728 bytes"},
        {"ftl", "/dev/zero", "cannot read /dev/zero: is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        const Decode d = decode(dir, c.kind, c.file);
        EXPECT_EQ(d.run.exitCode, 2) << c.file;
        EXPECT_TRUE(d.run.out.empty()) << d.run.out;
        // The message must open the line but may be followed by more text; the next check keeps it
        // to one line.
        EXPECT_EQ(d.run.err.rfind("nandinfo: decode " + std::string(c.kind) + ": " + c.message, 0), 0u) << d.run.err;
        EXPECT_EQ(tooltest::lines(d.run.err).size(), 1u) << d.run.err;
    }
}

}  // namespace
