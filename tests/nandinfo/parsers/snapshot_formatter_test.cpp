/*
 * Tests the two snapshot formatters by feeding them records and comparing the whole printed text,
 * the result and the returned length. The fixed form prints a legend and one line per record in a
 * built-in layout; the described form takes its layout from a header and resumes at a cursor the
 * caller keeps between calls. Helpers build the record and header bytes, then formatFixed or
 * formatInplace runs the call in a buffer with a guard byte. Later tests reuse the fixed output,
 * or the C library's own printing, as the expected text for the described form.
 */
#include "nandinfo/parsers/snapshot_formatter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "synthetic/snapshot_encoder.hpp"
#include "nandinfo/parsers/snapshot_legend.hpp"
#include "nandinfo/parsers/snapshot_record.hpp"

namespace nandinfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Type codes as a header's field descriptors carry them. Types 0 and 1 print one word through one
// conversion, 2 splits one word over two conversions, and 3 prints groups of three words per
// priority. The field type test uses 4 as a code that prints nothing.
constexpr std::uint16_t kValue = 0;
constexpr std::uint16_t kPlain = 1;
constexpr std::uint16_t kMilliseconds = 2;
constexpr std::uint16_t kStats = 3;

// Compared byte for byte with the output, so the space after "Key:", the column padding and the
// wording "int us" are all part of the expectation. Changing a line here means changing
// kSnapshotLegend as well.
const char* const kLegendLines[] = {
    "Key: ",
    "T   - Timestamp",
    "E   - Erased bands during this time interval",
    "HR  - Host Reads (in 4k sectors)",
    "HW  - Host Writes (in 4k sectors)",
    "NR  - Nand Reads (in 4k sectors)",
    "NW  - Nand Writes (in 4k sectors)",
    "TH  - Time in Hysteresis in this time interval (in ms)",
    "GC  - Number of sectors (4k bytes) completed GC in this time interval",
    "W   - Number of wear level bands completed in this time interval",
    "BI  - Bands Intermediate (SLC) PendingErase",
    "BU  - Bands User (MLC) PendingErase",
    "V   - Number of Free Nodes",
    "BF  - Buffer Fragments/BufferHighWater",
    "P   - Percent of time in DoPreempt rather than DoNormal",
    "H   - Qos Delays: Normal/Extreme",
    "X   - Successful expedite commands/Failed expedite commands",
    "L   - Age of the oldest command in ms (calculated every second)/Qos Interval (in 100us units)",
    "C   - Command tags in use by host (Min/Max)",
    "S   - Number of free segs",
    "U   - Sectors of host unmaps",
    "RO  - Num read ops for this time interval: priority0/priority1/...",
    "RL  - Total Read Latency (in us) for this time interval: priority0/priority1/...",
    "RM  - Max Read Latency (int us) for this time interval: priority0/priority1/...",
    "WO  - Num write ops for this time interval: priority0/priority1/...",
    "WL  - Total write latency (in us) for this time interval: priority0/priority1/...",
    "WM  - Max write latency (in us) for this time interval: priority0/priority1/...",
};

// Joins the lines with a line feed after each and adds one more, so the legend ends in an empty
// line and the first record starts right at legend().size(). The tests cut the output at that
// offset.
std::string legend() {
    std::string out;
    for (const char* line : kLegendLines) out += std::string(line) + "\n";
    return out + "\n";
}

// Every printed field a value of its own, so that a swapped pair shows.
SnapshotRecord distinctRecord() {
    SnapshotRecord r{};
    r.timestamp = 1234;
    r.erasedBands = 7;
    r.hostReads = 11;
    r.hostWrites = 12;
    r.nandReads = 13;
    r.nandWrites = 14;
    // Prints as 123.45: 123456 / 1000 gives 123, and the remaining 456 / 10 gives 45. The last
    // digit is dropped, not rounded, which a value ending in 0 would not show.
    r.hysteresisTime = 123'456;
    r.gcSectors = 15;
    r.wearLevelBands = 3;
    r.intermediateBandsPendingErase = 16;
    r.userBandsPendingErase = 17;
    r.freeNodes = 18;
    r.bufferFragments = 19;
    r.bufferHighWater = 20;
    r.preemptPercent = 21;
    r.qosDelaysNormal = 22;
    r.qosDelaysExtreme = 23;
    r.expediteSuccesses = 24;
    r.expediteFailures = 25;
    r.oldestCommandAge = 26;
    r.qosInterval = 27;
    r.hostTagsMin = 28;
    r.hostTagsMax = 29;
    r.freeSegments = 30;
    r.hostUnmapSectors = 31;
    for (std::uint32_t p = 0; p < kSnapshotPriorityCount; ++p) {
        // Each priority holds a count, a total and a maximum, but the line groups them the other
        // way: the counts of all priorities come first as RO, then the totals as RL and the maxima
        // as RM. Adding p makes a mix-up between priorities visible, as in RO= 100/ 101/ 102/ 103.
        r.readStats[p] = {100 + p, 1000 + p, 500 + p};
        r.writeStats[p] = {200 + p, 2000 + p, 600 + p};
    }
    // Words that are not printed: a formatter reading them would show them.
    r.unprinted128 = r.unprinted152 = r.unprinted184 = 0xDEAD;
    for (std::uint32_t& w : r.unprinted220) w = 0xBEEF;
    return r;
}

// The exact line for distinctRecord(), padding and line feed included. It is written out by hand
// instead of being built from the record, so it also fixes the column widths; a value changed in
// distinctRecord() has to be changed here too.
const char kDistinctLine[] =
    "T=1234 E=07 HR=  11 HW=  12 NR=  13 NW=  14 TH=     123.45 GC=  15 W= 3 BI= 16 BU= 17 V=   18 BF=19/20 "
    "P=21 H=22/23 X=24/25 L= 26/ 27 C=28/29 S=  30 U=      31 RO= 100/ 101/ 102/ 103 "
    "RL=   1000/   1001/   1002/   1003 RM=  500/  501/  502/  503 WO= 200/ 201/ 202/ 203 "
    "WL=   2000/   2001/   2002/   2003 WM=  600/  601/  602/  603\n";

Bytes recordsOf(std::initializer_list<SnapshotRecord> records) {
    Bytes out;
    for (const SnapshotRecord& r : records) appendSnapshotRecord(out, r);
    return out;
}

// What one call of the fixed form left behind. The length here does not count the terminating
// zero, unlike the one in Pass.
struct Fixed {
    int result = -1;
    std::uint64_t length = 0;
    std::string text;  // up to the terminating zero
};

// Runs the fixed form with `capacity` as the stated output size and checks that nothing was
// written beyond it. The length goes in as the capacity and comes back as the text length on
// success; on overflow it keeps the capacity.
Fixed formatFixed(const Bytes& records, std::uint64_t capacity) {
    // The extra byte also keeps the buffer non-empty when the capacity is 0, so out.back() stays
    // valid and the guard is checked in that case too.
    std::vector<char> out(static_cast<std::size_t>(capacity) + 1, '#');  // one guard byte past the capacity
    Fixed f;
    f.length = capacity;
    f.result = ASPParseSnapshotBuffer(records.data(), records.size(), out.data(), &f.length);
    EXPECT_EQ(out.back(), '#') << "wrote past the capacity";
    // With a capacity of 0 there is no room even for the zero byte, so the text stays empty.
    // Otherwise strnlen stops at the capacity, which keeps the guard byte out of the text if the
    // terminator is absent.
    if (capacity > 0) f.text.assign(out.data(), strnlen(out.data(), static_cast<std::size_t>(capacity)));
    return f;
}

// One mebibyte, far more than these tests print, so a result of 0 at this capacity cannot come
// from a full buffer.
constexpr std::uint64_t kRoomy = 1 << 20;

TEST(SnapshotBuffer, LegendAndEmptyLineWhenNoWholeRecord) {
    // A record takes 252 bytes, so 251 is the largest input without a whole one. The filler 0x55
    // would show up as numbers if the partial record were printed.
    const Fixed f = formatFixed(Bytes(251, 0x55), kRoomy);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.text, legend() + "\n");
    EXPECT_EQ(f.length, legend().size() + 1);
    // Ties the legend constant to the copy kept in this test, apart from what the formatter
    // writes.
    EXPECT_EQ(kSnapshotLegend, legend());
}

TEST(SnapshotBuffer, LinesOfWholeRecords) {
    SnapshotRecord zero{};
    // A record of zeros still gets a line in the fixed form. The described form skips such a
    // record, as a later test shows.
    Bytes bytes = recordsOf({distinctRecord(), zero});
    bytes.resize(600, 0x77);  // 96 bytes past the second record, ignored
    const Fixed f = formatFixed(bytes, kRoomy);
    ASSERT_EQ(f.result, 1);
    ASSERT_EQ(f.text.substr(0, legend().size()), legend());
    const std::string lines = f.text.substr(legend().size());
    const std::size_t firstEnd = lines.find('\n') + 1;
    EXPECT_EQ(lines.substr(0, firstEnd), kDistinctLine);
    // The line runs from firstEnd up to and including the next line feed; find returns an absolute
    // position, so firstEnd is subtracted again to get a count.
    const std::string zeroLine = lines.substr(firstEnd, lines.find('\n', firstEnd) + 1 - firstEnd);
    EXPECT_EQ(zeroLine.size(), 329u + 1) << "329 characters and the line feed";
    EXPECT_EQ(zeroLine.rfind("T=0000 E=00 HR=   0", 0), 0u) << zeroLine;
    // After the last record the fixed form adds one empty line, and nothing follows it.
    EXPECT_EQ(lines.substr(firstEnd + zeroLine.size()), "\n");
    EXPECT_EQ(f.length, f.text.size());
}

TEST(SnapshotBuffer, TextOneCharacterTooLongForTheOutput) {
    const Bytes bytes = recordsOf({distinctRecord()});
    // Legend, one line and the closing line feed, without the zero byte. The smallest capacity
    // that succeeds is therefore whole + 1.
    const std::uint64_t whole = legend().size() + std::strlen(kDistinctLine) + 1;

    const Fixed fits = formatFixed(bytes, whole + 1);  // room for the zero byte
    EXPECT_EQ(fits.result, 1);
    EXPECT_EQ(fits.length, whole);

    // The capacities stop the text at different places: at `whole` just the last line feed is lost
    // to the zero byte, at whole - 40 the cut falls inside the record's line, at the legend's size
    // inside the legend, and at 1 there is room for the zero byte alone, giving an empty text.
    for (const std::uint64_t capacity : {whole, whole - 40, std::uint64_t{legend().size()}, std::uint64_t{1}}) {
        SCOPED_TRACE(capacity);
        const Fixed f = formatFixed(bytes, capacity);
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.length, capacity) << "the length stays as it was";
        // The fixed form may leave half a line behind. The described form instead cuts back to the
        // last whole line, so that a later call can go on from there.
        EXPECT_EQ(f.text, fits.text.substr(0, capacity - 1)) << "what fit, zero-terminated";
    }
    // The check is on the result and, through formatFixed, on the guard byte, which here is the
    // first byte of the buffer.
    EXPECT_EQ(formatFixed(bytes, 0).result, 0);
}

// ---- records described by a header ----

struct Pass {
    int result = -1;
    std::uint64_t length = 0;
    std::string text;
};

// Runs the described form once. The cursor is passed by reference because it carries the position
// from one call to the next; a test sets it to 0 to begin a new pass. Leaving out headerSize
// states the header's real size, while a smaller value makes the formatter treat the header as cut
// off there.
Pass formatInplace(const Bytes& data, const Bytes& header, std::uint32_t& cursor, std::uint64_t capacity = kRoomy,
                   std::uint64_t headerSize = ~std::uint64_t{0}) {
    std::vector<char> out(static_cast<std::size_t>(capacity) + 1, '#');
    Pass p;
    p.length = capacity;
    p.result = ASPParseSnapshotBufferWithInplaceParserChecked(
        data.data(), data.size(), out.data(), &p.length, header.data(),
        headerSize == ~std::uint64_t{0} ? header.size() : headerSize, &cursor);
    EXPECT_EQ(out.back(), '#') << "wrote past the capacity";
    p.text.assign(out.data(), strnlen(out.data(), static_cast<std::size_t>(capacity)));
    // Holds after an overflow as well: when no text is kept, the length is 1 for the zero byte.
    // The capacity must be at least 1 for this to be possible, so no test passes 0 here.
    EXPECT_EQ(p.length, p.text.size() + 1) << "length counts the zero byte";
    return p;
}

// Describes the layout of SnapshotRecord itself, so the described form can be compared with the
// fixed one on the same data. The version picks the opening text: 5 gives the legend, 6 gives the
// title.
Bytes layoutHeader(std::uint32_t count, std::uint32_t version, const std::string& title = {}) {
    SnapshotHeaderInput headerInput;
    headerInput.version = version;
    headerInput.recordSize = kSnapshotRecordSize;
    headerInput.recordCount = count;
    headerInput.title = title;
    headerInput.fields = snapshotRecordLayoutFields();
    return encodeSnapshotHeader(headerInput);
}

// A record of `size` bytes holding `words` at their offsets.
Bytes record(std::uint32_t size, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> words) {
    Bytes r(size, 0);
    for (const auto& [offset, value] : words) putSnapshotWord(r, offset, value);
    // Fixes the length at exactly `size` whatever the writes did to it, because concatenated
    // records are found by multiples of the record size.
    r.resize(size);
    return r;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a header for a made-up layout with the title "t". Its default version 7 opens with the
// title, so the expected texts begin with kTitleOpening.
Bytes smallHeader(std::uint32_t recordSize, std::uint32_t count, std::vector<SnapshotFieldInput> fields,
                  std::uint32_t version = 7) {
    SnapshotHeaderInput headerInput;
    headerInput.version = version;
    headerInput.recordSize = recordSize;
    headerInput.recordCount = count;
    headerInput.title = "t";
    headerInput.fields = std::move(fields);
    return encodeSnapshotHeader(headerInput);
}

// Twenty characters, line feeds included. The overflow tests add to this size to place the end of
// the buffer at a chosen spot.
const std::string kTitleOpening = "- ASP Snapshot - \nt\n";

TEST(SnapshotInplace, DescribedLayoutPrintsTheFixedLinesUpToTheLastRecord) {
    SnapshotRecord empty = plausibleSnapshotRecord(2, 9);
    empty.timestamp = 0;  // an unused slot of the ring
    const std::vector<SnapshotRecord> records{distinctRecord(), plausibleSnapshotRecord(1, 9), empty,
                                              plausibleSnapshotRecord(3, 9)};
    Bytes data;
    for (const SnapshotRecord& r : records) appendSnapshotRecord(data, r);
    const Fixed fixed = formatFixed(data, kRoomy);
    // The expected lines come from the fixed form's output: the legend is cut off the front, then
    // the closing empty line and the skipped slot's line are taken out. What remains must match
    // the described form character for character.
    std::string expected = fixed.text.substr(legend().size());
    expected.pop_back();  // the fixed form's closing empty line
    // The fixed form prints the empty slot; the described form skips it.
    const std::size_t third = [&] {
        // Steps past two line feeds, which leaves the offset where the third line, the empty
        // slot's, begins.
        std::size_t at = 0;
        for (int i = 0; i < 2; ++i) at = expected.find('\n', at) + 1;
        return at;
    }();
    expected.erase(third, expected.find('\n', third) + 1 - third);
    ASSERT_EQ(expected.substr(0, std::strlen(kDistinctLine)), kDistinctLine);

    std::uint32_t cursor = 0;
    const Pass legendPass = formatInplace(data, layoutHeader(4, 5), cursor);
    EXPECT_EQ(legendPass.result, 1);
    EXPECT_EQ(legendPass.text, legend() + expected);
    // The cursor counts slots passed, not lines printed: three lines come out, but the skipped
    // slot counts too.
    EXPECT_EQ(cursor, 4u);

    // A cursor left at 4 would mean a finished pass and print nothing, so it goes back to 0 before
    // the next header is tried.
    cursor = 0;
    const Pass titled = formatInplace(data, layoutHeader(4, 6, "Perf ring 3"), cursor);
    EXPECT_EQ(titled.result, 1);
    EXPECT_EQ(titled.text, "- ASP Snapshot - \nPerf ring 3\n" + expected);

    // The exported form, which believes the header about its extent, agrees.
    const Bytes header = layoutHeader(4, 6, "Perf ring 3");
    std::vector<char> out(kRoomy);
    std::uint64_t length = out.size();
    cursor = 0;
    EXPECT_EQ(
        ASPParseSnapshotBufferWithInplaceParser(data.data(), data.size(), out.data(), &length, header.data(), &cursor),
        1);
    // The std::string is built up to the zero byte, so this comparison also needs the output to be
    // terminated; the length then has to count that byte.
    EXPECT_EQ(std::string(out.data()), titled.text);
    EXPECT_EQ(length, titled.length);
}

TEST(SnapshotInplace, OverflowLeavesTheCursorOnTheRecordThatDidNotFit) {
    const Bytes header = smallHeader(8, 3, {{kValue, 0, 0, "A=%u"}, {kValue, 4, 0, " B=%03u"}});
    const Bytes data =
        concat({record(8, {{0, 1}, {4, 2}}), record(8, {{0, 30}, {4, 40}}), record(8, {{0, 500}, {4, 600}})});
    const std::string line0 = "A=1 B=002\n", line1 = "A=30 B=040\n", line2 = "A=500 B=600\n";

    std::uint32_t cursor = 0;
    // The capacity is 20 + 10 + 5 = 35. The second line needs 11 characters and a zero byte but
    // finds 5 bytes, so it is dropped whole and the text ends after 30 characters.
    Pass p = formatInplace(data, header, cursor, kTitleOpening.size() + line0.size() + 5);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.text, kTitleOpening + line0) << "cut back to the last whole line";
    EXPECT_EQ(cursor, 1u);

    // An exact fit: 11 + 12 characters and the zero byte make 24. The call starts at record 1, and
    // since the cursor is not 0 the opening text is not written again.
    p = formatInplace(data, header, cursor, line1.size() + line2.size() + 1);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.text, line1 + line2);
    EXPECT_EQ(cursor, 3u);

    // A finished pass is a success with an empty text, so a caller looping until the result is 1
    // does not run on.
    p = formatInplace(data, header, cursor);
    EXPECT_EQ(p.result, 1) << "nothing left of the pass";
    EXPECT_EQ(p.text, "");
}

TEST(SnapshotInplace, OpeningTextGoesWithAFirstRecordThatDoesNotFit) {
    const Bytes header = smallHeader(4, 2, {{kValue, 0, 0, "A=%u"}});
    const Bytes data = concat({record(4, {{0, 0}}), record(4, {{0, 12345}})});  // the first slot empty

    std::uint32_t cursor = 0;
    // Three bytes are left after the opening text, too few for "A=12345". Although the empty first
    // slot has been passed, the cursor must return to 0 and not stay at 1, since a call starting
    // at 1 would leave out the opening text for good.
    Pass p = formatInplace(data, header, cursor, kTitleOpening.size() + 3);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.text, "");
    EXPECT_EQ(cursor, 0u) << "so that the next call writes the opening text again";

    p = formatInplace(data, header, cursor, kTitleOpening.size() - 1);
    EXPECT_EQ(p.result, 0) << "the opening text alone does not fit";
    EXPECT_EQ(p.text, "");
    EXPECT_EQ(cursor, 0u);

    p = formatInplace(data, header, cursor);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.text, kTitleOpening + "A=12345\n");
}

TEST(SnapshotInplace, RecordsTheHeaderAndDataDoNotBothHold) {
    const std::vector<SnapshotFieldInput> fields{{kValue, 0, 0, "A=%u"}};
    const Bytes three = concat({record(4, {{0, 1}}), record(4, {{0, 2}}), record(4, {{0, 3}})});
    struct Case {
        const char* label;
        Bytes header;
        Bytes data;
        std::string text;
    };
    // The number of records is the smaller of what the header states and what the data holds in
    // whole records. With nine stated and 14 bytes of data, three records of 4 bytes are printed
    // and the last 2 bytes are ignored. Where no record can be used, the opening text alone is
    // still a success.
    const Case cases[] = {
        {"count 1 formats its one record", smallHeader(4, 1, fields), three, kTitleOpening + "A=1\n"},
        {"more records stated than data", smallHeader(4, 9, fields), concat({three, Bytes{7, 7}}),
         kTitleOpening + "A=1\nA=2\nA=3\n"},
        {"no records", smallHeader(4, 0, fields), three, kTitleOpening},
        {"no fields", smallHeader(4, 3, {}), three, kTitleOpening},
        {"record size 0", smallHeader(0, 3, fields), three, kTitleOpening},
        {"no data", smallHeader(4, 3, fields), {}, kTitleOpening},
        {"every record skipped", smallHeader(4, 2, fields), Bytes(8, 0), kTitleOpening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::uint32_t cursor = 0;
        const Pass p = formatInplace(c.data, c.header, cursor);
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.text, c.text);
    }
}

TEST(SnapshotInplace, FieldTypes) {
    // One record of 60 bytes. Word 0 is not zero, so the record counts as used. From offset 4
    // follow four groups of count, total and maximum, 12 bytes each, then 123456 at 52 and a word
    // with all bits set at 56.
    const Bytes stats = record(60, {{0, 9},
                                    {4, 1},
                                    {8, 10},
                                    {12, 100},
                                    {16, 2},
                                    {20, 20},
                                    {24, 200},
                                    {28, 3},
                                    {32, 30},
                                    {36, 300},
                                    {40, 4},
                                    {44, 40},
                                    {48, 400},
                                    {52, 123'456},
                                    {56, 0xFFFFFFFF}});
    struct Case {
        const char* label;
        SnapshotFieldInput field;
        std::string printed;
    };
    // Fields must lie wholly inside the 60 bytes: a word at 58 would end at 62, and 48 bytes from
    // 16 would end at 64, so both print nothing. 0xFFFFFFFE + 4 wraps to 2 in 32 bits and would
    // pass a careless bounds check. A statistics field of 11 bytes holds no whole group of 12, so
    // its three labels appear without numbers.
    const Case cases[] = {
        {"plain value", {kPlain, 52, 0, "v=%u"}, "v=123456"},
        {"empty format", {kValue, 52, 0, ""}, ""},
        {"milliseconds", {kMilliseconds, 52, 0, "%u.%02us"}, "123.45s"},
        {"four priorities",
         {kStats, 4, 48, " %s="},
         " O=   1/   2/   3/   4 L=     10/     20/     30/     40"
         " M=  100/  200/  300/  400"},
        {"no whole priority", {kStats, 4, 11, "[%s]"}, "[O][L][M]"},
        {"priorities past the record", {kStats, 16, 48, "%s"}, ""},
        {"value past the record", {kValue, 58, 0, "%u"}, ""},
        {"value far past the record", {kValue, 0xFFFFFFFE, 0, "%u"}, ""},
        {"unknown type", {4, 52, 0, "%u"}, ""},
        {"signed conversion", {kValue, 56, 0, "%d"}, "-1"},
        {"flags, width, precision", {kValue, 52, 0, "[%-+9.7d]"}, "[+0123456 ]"},
        {"alternate hexadecimal", {kValue, 52, 0, "%#010x"}, "0x0001e240"},
        {"percent sign", {kValue, 52, 0, "%u%%"}, "123456%"},
        {"sixteen bytes of text", {kValue, 52, 0, "0123456789abc=%u"}, "0123456789abc=123456"},
        {"text precision", {kStats, 4, 0, "%-3.1s|"}, "O  |L  |M  |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::uint32_t cursor = 0;
        // The leading field prints "#9:" in each case, so a field that prints nothing can be told
        // from a record that was skipped.
        const Pass p = formatInplace(stats, smallHeader(60, 1, {{kValue, 0, 0, "#%u:"}, c.field}), cursor);
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.text, kTitleOpening + "#9:" + c.printed + "\n");
    }
}

TEST(SnapshotInplace, FormatsOutsideWhatTheTypePrintsPrintNothing) {
    struct Case {
        std::uint16_t type;
        const char* format;
    };
    // A format must match its type: one integer or character conversion for a value, two for
    // milliseconds, one %s for statistics. Other conversions, long length modifiers, a * width and
    // numbers of more than three digits drop the field, as do flags that do not go with the
    // conversion. The limit of three digits is met from the other side by %999u and %.999d, which
    // the next test expects to print.
    const Case hostile[] = {
        {kValue, "%n"},
        {kValue, "%s"},
        {kValue, "%p"},
        {kValue, "%*u"},
        {kValue, "%.*u"},
        {kValue, "%lu"},
        {kValue, "%hhhu"},
        {kValue, "%llx"},
        {kValue, "%zu"},
        {kValue, "%ju"},
        {kValue, "%lc"},
        {kValue, "%f"},
        {kValue, "%1$u"},
        {kValue, "%u%u"},
        {kValue, "no value"},
        {kValue, "%tu"},
        {kValue, "%Lu"},
        {kValue, "%hc"},
        {kValue, "%.2c"},
        {kValue, "%05c"},
        {kValue, "%#c"},
        {kValue, "%+c"},
        {kValue, "%'x"},
        {kValue, "%'o"},
        {kValue, "%C"},
        {kValue, "%hn"},
        {kValue, "%hhs"},
        {kStats, "%hs"},
        {kStats, "%'s"},
        {kStats, "%c"},
        {kValue, "%c%c"},
        {kMilliseconds, "%hu.%lu"},
        {kValue, "%"},
        {kValue, "abc%"},
        {kValue, "%-%u"},
        {kValue, "%#u"},
        {kValue, "%9999u"},
        {kValue, "%.1000u"},
        {kPlain, "%n%u"},
        {kMilliseconds, "%u"},
        {kMilliseconds, "%u%s"},
        {kMilliseconds, "%u.%u%u"},
        {kStats, "%u"},
        {kStats, "%s%s"},
        {kStats, "%0s"},
        {kStats, "%#s"},
        {kStats, "%ls"},
        {kStats, "%n"},
        {kStats, ""},
        {kValue, "%x/%X"},
    };
    const Bytes data = record(64, {{0, 5}, {4, 6}});
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.format);
        std::uint32_t cursor = 0;
        // The tested field sits between two good ones, so "T=5|5" shows that just this field is
        // dropped and the line goes on. Its 48 bytes from offset 4 end at 52, inside the 64-byte
        // record, so the statistics cases are refused for their format and not for their extent.
        const Pass p = formatInplace(
            data, smallHeader(64, 1, {{kValue, 0, 0, "T=%u"}, {c.type, 4, 48, c.format}, {kValue, 0, 0, "|%u"}}),
            cursor);
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.text, kTitleOpening + "T=5|5\n");
    }
}

// What the C library prints for a format with the word passed the way a
// field's word is: as an unsigned int. A zero byte from %c is the one thing
// a zero-terminated text cannot carry.
std::string referencePrint(const char* format, std::uint32_t word) {
    // Larger than the longest output of the tested formats, about a thousand characters, so
    // snprintf does not truncate and n is also the number of characters stored.
    char out[2048];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(out, sizeof out, format, static_cast<unsigned int>(word));
#pragma GCC diagnostic pop
    EXPECT_GE(n, 0) << format;
    // Built from n and not up to the first zero byte, because %c with the word 0 puts a zero in
    // the middle: "<%c>" stores four characters, and erasing the zero leaves "<>". The max keeps a
    // negative n from turning into a huge size.
    std::string text(out, static_cast<std::size_t>(std::max(n, 0)));
    std::erase(text, '\0');
    return text;
}

TEST(SnapshotInplace, ValueFormatsPrintWhatTheCLibraryPrints) {
    const char* const formats[] = {
        "%u",    "%d",   "%i",   "%x",     "%X",    "%o",     "%#x",    "%#o",   "%#X",      "%08X",
        "%-8d|", "%+d",  "% d",  "%.0u",   "%.5d",  "%0.3d",  "%-+05i", "%hd",   "%hu",      "%hx",
        "%#ho",  "%hhd", "%hhu", "%hhX",   "%+hhi", "%'d",    "%'u",    "%'12i", "%-'+9hd|", "%c",
        "%-3c|", "%5c",  "<%c>", "%%%u%%", "%999u", "%.999d", "%.3hhu",
    };
    // The words sit at the edges of the narrower types. 0x8000 turns negative under %hd, 0x80
    // under %hhd, and 0x10041 prints as A under %c because just its low byte 0x41 counts.
    const std::uint32_t words[] = {0,      1,      65,      0x7F,   0x80,       0xFF,       0x1234,
                                   0x8000, 0xFFFF, 0x10041, 123456, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const char* format : formats) {
        for (const std::uint32_t word : words) {
            SCOPED_TRACE(std::string(format) + " with " + std::to_string(word));
            // Word 0 holds 9 so that the record is not skipped when the tested word is 0.
            const Bytes data = record(60, {{0, 9}, {52, word}});
            std::uint32_t cursor = 0;
            const Pass p = formatInplace(data, smallHeader(60, 1, {{kValue, 0, 0, "#%u:"}, {kValue, 52, 0, format}}),
                                         cursor, 4096);
            EXPECT_EQ(p.result, 1);
            EXPECT_EQ(p.text, kTitleOpening + "#9:" + referencePrint(format, word) + "\n");
        }
    }
}

TEST(SnapshotInplace, HeaderReadOnlyWithinItsSize) {
    // The title runs to the end of the header, with no zero byte in it, and
    // bytes beyond that size that an unbounded read would take for title.
    SnapshotHeaderInput headerInput;
    headerInput.recordSize = 4;
    headerInput.recordCount = 1;
    headerInput.title = "TITLE-AND-MORE";
    headerInput.fields = {{kValue, 0, 0, "A=%u"}};
    const Bytes header = encodeSnapshotHeader(headerInput);
    const Bytes data = record(4, {{0, 8}});

    std::uint32_t cursor = 0;
    // The stated size ends five characters into the title, so "TITLE" is printed although the rest
    // of it follows in memory.
    Pass p = formatInplace(data, header, cursor, kRoomy, kSnapshotHeaderTitleOffset + 5);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.text, "- ASP Snapshot - \nTITLE\n") << "no field table inside 41 bytes: no record";

    cursor = 0;
    // One byte less than the whole header cuts the last descriptor, while the title before it is
    // complete. A partial descriptor is left out instead of being read past the end.
    p = formatInplace(data, header, cursor, kRoomy, header.size() - 1);
    EXPECT_EQ(p.text, "- ASP Snapshot - \nTITLE-AND-MORE\n") << "the descriptor is cut: not used";

    // A field count far larger than the header: only the whole descriptors in it.
    headerInput.statedFieldCount = 0xFFFFFFFF;
    cursor = 0;
    p = formatInplace(data, encodeSnapshotHeader(headerInput), cursor);
    EXPECT_EQ(p.text, "- ASP Snapshot - \nTITLE-AND-MORE\nA=8\n");

    // A field table said to lie far past the header.
    Bytes farTable = encodeSnapshotHeader({kSnapshotTitledVersion, 4, 1, "T", {{kValue, 0, 0, "A=%u"}}, {}, {}});
    // Adding 16 or more to this offset wraps in 32 bits and lands back near the start of the
    // header, so a range check has to be done without that wrap.
    putSnapshotWord(farTable, offsetof(SnapshotHeader, fieldTableOffset), 0xFFFFFFF0);
    cursor = 0;
    p = formatInplace(data, farTable, cursor);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.text, "- ASP Snapshot - \nT\n");
}

// A missing or too short header gives the result 0 like an overflow does, but leaves the length,
// the cursor and the output as they were. Both calls share the same variables, so the checks at
// the end cover the two together.
TEST(SnapshotInplace, NoUsableHeaderTouchesNothing) {
    const Bytes header = smallHeader(4, 1, {{kValue, 0, 0, "A=%u"}});
    const Bytes data = record(4, {{0, 1}});
    char out[64];
    std::memset(out, '#', sizeof out);
    std::uint64_t length = sizeof out;
    std::uint32_t cursor = 0;
    EXPECT_EQ(ASPParseSnapshotBufferWithInplaceParser(data.data(), data.size(), out, &length, nullptr, &cursor), 0);
    EXPECT_EQ(ASPParseSnapshotBufferWithInplaceParserChecked(data.data(), data.size(), out, &length, header.data(), 27,
                                                             &cursor),
              0)
        << "too short for the fields that are read";
    EXPECT_EQ(length, sizeof out);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(out[0], '#');
}

}  // namespace
}  // namespace nandinfo
