/*
 * Follows NAND counters from a raw block to named dictionary entries. A parser is chosen from the
 * chip ID and manufacturer value, copies little-endian block words into a fixed record as a
 * per-layout map directs, and an emitter writes the record out as signed 32-bit values, with a key
 * set that depends on the family. The maps are checked against hand-written tables first; the
 * parser tests then take their expectations from those maps. The hex helpers behind the
 * manufacturer value are tested for results and printed output, and the last test joins selection,
 * parsing and emission.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nandinfo/parsers/hex_string.hpp"
#include "nandinfo/parsers/nand_counter_emission.hpp"
#include "nandinfo/parsers/nand_counter_record.hpp"
#include "nandinfo/parsers/nand_counter_selection.hpp"
#include "nandinfo/parsers/vendor_nand_maps.hpp"
#include "nandinfo/parsers/vendor_nand_parsers.hpp"
#include "platform/wire.hpp"
#include "pv/value.hpp"
#include "support/sim_fixture.hpp"

namespace nandinfo {
namespace {

// A distinct value per block word, with a different byte in each position so
// that a wrong byte order or a neighbouring word cannot pass, and the top bit
// set so that a sign problem shows.
std::uint32_t blockValue(std::uint32_t word) { return 0x80000000u | (word << 12) | 0x5A3u; }

// The size is in bytes, and a size below the default gives a truncated block for testing reads
// past the end.
std::vector<std::uint8_t> distinctBlock(std::size_t bytes = kNandCounterBlockBytes) {
    // A trailing partial word is non-zero, so reading it would show.
    std::vector<std::uint8_t> block(bytes, 0xEE);
    // The bound admits whole words only. With 1107 bytes the last store is at offset 1100 (word
    // 275); offset 1104 would need 1108 bytes, so the last three bytes keep the filler.
    for (std::size_t at = 0; at + 4 <= bytes; at += 4) {
        // Word 256, for example, becomes 0x801005A3 and is stored as the bytes A3 05 10 80. Since
        // the word number is part of the value, a failed comparison also tells which block word
        // was read instead.
        platform::wire::storeLE32(block, at, blockValue(static_cast<std::uint32_t>(at / 4)));
    }
    return block;
}

// The result points into the group table itself, so this relies on nandCounterGroups() giving
// access to storage that outlives the call. An unknown name gives null, which callers must check
// before using the result.
const NandCounterGroup* groupNamed(std::string_view name) {
    for (const auto& group : nandCounterGroups())
        if (group.name == name) return &group;
    return nullptr;
}

// The block word that fills the group's element, or -1 when the map leaves it.
int mappedBlockWord(NandCounterLayout layout, std::string_view groupName, std::uint32_t element) {
    const NandCounterGroup* group = groupNamed(groupName);
    // An unknown group gets its own code, so a misspelled name fails even in a case that expects
    // -1 for an unfilled element.
    if (group == nullptr) return -2;
    // Map entries hold absolute record words, so the element is offset by the start of its group:
    // initialReadStage[8] is record word 33 + 8 = 41, which AlgoGeneric fills from block word 19.
    // Returning the first match is enough because a record word occurs at most once in a map,
    // which WordCountsAndNoBlockWordTwice checks.
    for (const auto& entry : nandCounterMap(layout))
        if (entry.recordWord == group->firstWord + element) return entry.blockWord;
    return -1;
}

// Ties a layout's map to the functions that must follow it, so the map tests and the parser tests
// run over the same list.
struct LayoutCase {
    const char* name;
    NandCounterLayout layout;
    NandCounterParser exported;
    NandCounterParser only;  // the exported function's inner map function, or the same
    // Number of entries expected in the layout's map, which is also the number of record words its
    // parser fills.
    std::size_t words;
};

// The two AlgoGeneric layouts have a separate inner function; the other three repeat the exported
// one, so for them the parser test simply runs the same function twice.
const LayoutCase kLayouts[] = {
    {"AlgoGeneric", NandCounterLayout::AlgoGeneric, &parseCountersAlgoGeneric, &parseOnlyAlgoGenericCounters, 116},
    {"AlgoGenericS4", NandCounterLayout::AlgoGenericS4, &parseCountersAlgoGenericS4, &parseOnlyAlgoGenericCountersS4,
     118},
    {"1y", NandCounterLayout::Counters1y, &parseCounters1y, &parseCounters1y, 108},
    {"1xSandisk", NandCounterLayout::Counters1xSandisk, &parseCounters1xSandisk, &parseCounters1xSandisk, 42},
    {"1xHynix", NandCounterLayout::Counters1xHynix, &parseCounters1xHynix, &parseCounters1xHynix, 38},
};

// The groups must tile the record without gap or overlap, because both the map lookups here and
// the emitted key order depend on each group's first word.
TEST(VendorNandMaps, RecordGroupsCoverTheRecordInOrder) {
    const auto groups = nandCounterGroups();
    ASSERT_EQ(groups.size(), 12u);
    // Running end of the groups seen so far. Each group has to start exactly there, and after the
    // last one it must equal the record size: retentionIndication starts at 165 and holds 12
    // words, which gives 177.
    std::uint32_t next = 0;
    for (const auto& group : groups) {
        EXPECT_EQ(group.firstWord, next) << group.name;
        next += group.count;
    }
    EXPECT_EQ(next, kNandCounterRecordWords);
    struct Case {
        std::string_view name;
        std::uint16_t first, count;
    };
    // Fixed positions for some of the groups, since the running sum alone would still pass if two
    // groups traded words. The group with the empty name is the single reserved word 64, between
    // nandStageOfLife (56 to 63) and dspExceptionParameter (from 65).
    for (const Case& c : {Case{"readStage", 0, 33}, Case{"initialReadStage", 33, 23}, Case{"", 64, 1},
                          Case{"dspExceptionParameter", 65, 38}, Case{"readStage9NumOfErrorsBin", 115, 10},
                          Case{"readStage19NumOfErrorsBin", 145, 12}, Case{"algoNANDAccessesBin", 157, 8},
                          Case{"retentionIndication", 165, 12}}) {
        const NandCounterGroup* group = groupNamed(c.name);
        // A fatal check, because the lines after it dereference the pointer.
        ASSERT_NE(group, nullptr) << c.name;
        EXPECT_EQ(group->firstWord, c.first) << c.name;
        EXPECT_EQ(group->count, c.count) << c.name;
    }
}

// Beyond the entry counts, each map has to be one to one: no record word may be filled twice, and
// no block word may feed two record words.
TEST(VendorNandMaps, WordCountsAndNoBlockWordTwice) {
    for (const LayoutCase& c : kLayouts) {
        const auto map = nandCounterMap(c.layout);
        EXPECT_EQ(map.size(), c.words) << c.name;
        // Sets drop duplicates, so a repeated word on either side leaves its set smaller than the
        // map.
        std::set<std::uint32_t> records, blocks;
        for (const auto& entry : map) {
            EXPECT_LT(entry.recordWord, kNandCounterRecordWords) << c.name;
            EXPECT_NE(entry.recordWord, 64u) << c.name << ": the reserved word is never written";
            // 532 is the highest block word in use; 1y reads it for dspExceptionParameter[11].
            // Reading it takes a block of at least 533 * 4 = 2132 bytes.
            EXPECT_LE(entry.blockWord, 532u) << c.name;
            records.insert(entry.recordWord);
            blocks.insert(entry.blockWord);
        }
        EXPECT_EQ(records.size(), map.size()) << c.name;
        EXPECT_EQ(blocks.size(), map.size()) << c.name;
    }
}

// Pins single map entries to literal numbers. The parser tests cannot catch a wrong entry, as they
// read their expectations from the same maps.
TEST(VendorNandMaps, SpotValues) {
    using L = NandCounterLayout;
    struct Case {
        L layout;
        std::string_view group;
        std::uint32_t element;
        int blockWord;  // -1: not filled
    };
    // Many cases sit where a run of consecutive words breaks or a group stops being filled. In 1y,
    // readStage[8] is block word 265 but readStage[9] is 267, and in AlgoGeneric readStage[22] is
    // the last filled element, so 23 must give -1.
    const Case cases[] = {
        {L::AlgoGeneric, "readStage", 18, 18},
        {L::AlgoGeneric, "readStage", 19, 37},
        {L::AlgoGeneric, "readStage", 22, 91},
        {L::AlgoGeneric, "readStage", 23, -1},
        {L::AlgoGeneric, "initialReadStage", 8, 19},
        {L::AlgoGeneric, "initialReadStage", 12, 119},
        {L::AlgoGeneric, "dspExceptionParameter", 0, 104},
        {L::AlgoGeneric, "readStage9NumOfErrorsBin", 7, 64},
        {L::AlgoGeneric, "readStage9NumOfErrorsBin", 8, -1},
        {L::AlgoGeneric, "readStage10NumOfErrorsBin", 0, 67},
        {L::AlgoGeneric, "algoNANDAccessesBin", 7, 113},
        {L::AlgoGenericS4, "readStage", 8, -1},
        {L::AlgoGenericS4, "readStage", 29, 8},
        {L::AlgoGenericS4, "readStage", 32, 110},
        {L::AlgoGenericS4, "initialReadStage", 0, -1},
        {L::AlgoGenericS4, "initialReadStage", 13, 122},
        {L::AlgoGenericS4, "nandStageOfLife", 3, -1},
        {L::AlgoGenericS4, "nandStageOfLife", 4, 23},
        {L::AlgoGenericS4, "dspExceptionParameter", 20, 126},
        {L::AlgoGenericS4, "dspExceptionParameter", 27, -1},
        {L::AlgoGenericS4, "dspExceptionParameter", 37, 26},
        {L::AlgoGenericS4, "readStage9NumOfErrorsBin", 0, -1},
        {L::AlgoGenericS4, "retentionIndication", 2, 75},
        {L::AlgoGenericS4, "retentionIndication", 3, 76},
        {L::AlgoGenericS4, "retentionIndication", 4, -1},
        {L::Counters1y, "readStage", 8, 265},
        {L::Counters1y, "readStage", 9, 267},
        {L::Counters1y, "initialReadStage", 10, 371},
        {L::Counters1y, "dspExceptionParameter", 9, 15},
        {L::Counters1y, "dspExceptionParameter", 11, 532},
        {L::Counters1y, "readStage19NumOfErrorsBin", 11, 384},
        {L::Counters1xSandisk, "readStage", 5, 261},
        {L::Counters1xSandisk, "readStage", 6, -1},
        {L::Counters1xSandisk, "readStage", 16, -1},
        {L::Counters1xSandisk, "readStage", 19, 301},
        {L::Counters1xSandisk, "initialReadStage", 9, 288},
        {L::Counters1xSandisk, "dspExceptionParameter", 8, -1},
        {L::Counters1xSandisk, "dspExceptionParameter", 9, 10},
        {L::Counters1xHynix, "readStage", 3, 259},
        {L::Counters1xHynix, "readStage", 4, -1},
        {L::Counters1xHynix, "readStage", 7, -1},
        {L::Counters1xHynix, "readStage", 10, 266},
        {L::Counters1xHynix, "readStage", 19, 297},
        {L::Counters1xHynix, "nandStageOfLife", 7, 293},
        {L::Counters1xHynix, "dspExceptionParameter", 7, 311},
    };
    // The layout is printed as its number, followed by the group and element, so a failure names
    // the entry to look up.
    for (const Case& c : cases) {
        EXPECT_EQ(mappedBlockWord(c.layout, c.group, c.element), c.blockWord)
            << static_cast<int>(c.layout) << " " << c.group << "[" << c.element << "]";
    }
}

// Checks both directions: mapped words carry the value of their block word, and the remaining
// words stay zero. Block values have the top bit set and are never zero, so a word the parser
// missed cannot pass as one it filled.
TEST(VendorNandParsers, EveryMappedWordFromItsBlockWordAndNothingElse) {
    const std::vector<std::uint8_t> block = distinctBlock();
    for (const LayoutCase& c : kLayouts) {
        for (NandCounterParser parse : {c.exported, c.only}) {
            // A new record for each parser, so values left by the previous one cannot hide a word
            // that this one fails to write.
            NandCounterRecord record;
            parse(block, &record);
            std::set<std::uint32_t> written;
            for (const auto& entry : nandCounterMap(c.layout)) {
                EXPECT_EQ(record.words[entry.recordWord], blockValue(entry.blockWord))
                    << c.name << ": record word " << entry.recordWord;
                written.insert(entry.recordWord);
            }
            // Walks the whole record, including the reserved word 64, which no map lists and which
            // therefore has to stay zero.
            for (std::uint32_t word = 0; word < kNandCounterRecordWords; ++word) {
                if (written.contains(word)) continue;
                EXPECT_EQ(record.words[word], 0u) << c.name << ": word " << word;
            }
        }
    }
}

// A block may be shorter than the highest word a layout reads. Whole words inside it are still
// delivered, and the rest read as zero instead of failing the parse.
TEST(VendorNandParsers, ShortBlockReadsZerosPastItsEnd) {
    // Words 0-275 and three bytes of word 276: 1y's readStage[18] (word 276)
    // is cut short and reads 0, as does everything after it.
    const std::vector<std::uint8_t> block = distinctBlock(276 * 4 + 3);
    NandCounterRecord record;
    parseCounters1y(block, &record);
    const NandCounterGroup* readStage = groupNamed("readStage");
    ASSERT_NE(readStage, nullptr);
    // Word 275 is the last whole word, at bytes 1100 to 1103, so it marks the near side of the
    // cut.
    EXPECT_EQ(record.words[readStage->firstWord + 17], blockValue(275));
    EXPECT_EQ(record.words[readStage->firstWord + 18], 0u);
    EXPECT_EQ(record.words[readStage->firstWord + 0], blockValue(256));
    // dspExceptionParameter[0] and [9] come from words 21 and 15, inside the block.
    const NandCounterGroup* dsp = groupNamed("dspExceptionParameter");
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(record.words[dsp->firstWord + 0], blockValue(21));
    // This element comes from word 532, far past the end, whereas the readStage[18] check covers a
    // word that is only partly there.
    EXPECT_EQ(record.words[dsp->firstWord + 11], 0u);

    NandCounterRecord empty;
    // An empty block is the extreme case of the same rule: the parser accepts it and the record is
    // all zeros.
    parseCountersAlgoGenericS4({}, &empty);
    for (std::uint32_t word : empty.words) EXPECT_EQ(word, 0u);
}

// The hex helpers print a message for a character they do not recognise, so these tests need the
// simulated device, whose log captures that output.
class VendorNandHexTest : public SimTest {
protected:
    // Joins everything logged to stdout since the last clear, so tests that compare it per case
    // must clear the log first.
    std::string stdoutText() const { return device.logs().joined("stdout"); }
};

// At most two characters are read, the first as the high digit; a lone character is the low digit,
// so "7" gives 0x07. An unrecognised character counts as 0 and is reported in lower case, while
// its neighbour keeps its place: "1G" gives 0x10 and "g1" gives 0x01.
TEST_F(VendorNandHexTest, HexStringToByte) {
    struct Case {
        std::string_view text;
        std::uint32_t length;
        std::uint8_t expected;
        std::string_view printed;
    };
    // The last case splits its literal because a hex escape takes in all hex digits that follow,
    // so "\xff1" would be read as one escape. Its view is given the length 2 explicitly.
    const Case cases[] = {
        {"AB", 2, 0xAB, ""},
        {"aF", 2, 0xAF, ""},
        {"abc", 3, 0xAB, ""},  // only two characters count
        {"7", 1, 0x07, ""},
        {"ff", 1, 0x0F, ""},
        {"ff", 0, 0x00, ""},
        {"F", 5, 0x0F, ""},  // a length past the text reads the text alone
        {"g1", 2, 0x01, "unrecognized hex character: g"},
        {"1G", 2, 0x10, "unrecognized hex character: g"},
        {"-z", 2, 0x00, "unrecognized hex character: -unrecognized hex character: z"},
        {std::string_view("\xff"
                          "1",
                          2),
         2, 0x01, "unrecognized hex character: \xff"},
    };
    for (const Case& c : cases) {
        // Without this, messages from earlier cases would still be in the joined text and break
        // the exact comparison.
        device.logs().clear();
        EXPECT_EQ(hexStringToByte(c.text, c.length), c.expected) << c.text << " / " << c.length;
        EXPECT_EQ(stdoutText(), c.printed) << c.text;
    }
}

// The text is read in pairs and each pair is shifted in as one byte, so an odd last character
// becomes a whole byte of its own: "12345" is 12, 34, 05 and gives 0x00123405, not 0x00012345.
TEST_F(VendorNandHexTest, HexStringToInt32) {
    struct Case {
        std::string_view text;
        std::uint32_t length;
        std::uint32_t expected;
    };
    // The characters read are the smallest of the given length, the text's own length and 8.
    // Shorter input is right-aligned in the result, so "4582" gives 0x00004582.
    const Case cases[] = {
        {"603a57ff", 8, 0x603A57FF},
        {"12345", 5, 0x00123405},
        {"abc", 3, 0x0000AB0C},
        {"1", 1, 0x00000001},
        {"4582", 4, 0x00004582},
        {"603a57ff99", 10, 0x603A57FF},  // at most 8 characters
        {"603a57ff", 200, 0x603A57FF},   // never past the text
        {"603a57ff", 4, 0x0000603A},
        {"603a57ff", 0, 0},
        {"", 8, 0},
        {"1x", 2, 0x10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexStringToInt32(c.text, c.length), c.expected) << c.text << " / " << c.length;
    }
    // Drops anything the cases above have logged, such as for the "x" in "1x". With length 0 no
    // character may be looked at, so "zzzz" must print nothing.
    device.logs().clear();
    EXPECT_EQ(hexStringToInt32("zzzz", 0), 0u);
    EXPECT_EQ(stdoutText(), "");
}

// The first four characters form the upper half and up to eight more the lower half, whose lowest
// byte is then cleared. IDs that differ only in that byte therefore give the same value, which the
// parser selection relies on.
TEST_F(VendorNandHexTest, ManufacturerValue) {
    struct Case {
        std::string_view text;
        std::uint64_t expected;
    };
    // Short text shifts the lower half, because each half is right-aligned by itself: in
    // "4582603a5" the rest "603a5" becomes 0x00603A05, and clearing the low byte leaves
    // 0x00603A00.
    const Case cases[] = {
        {"4582603a57ff", 0x4582603A5700}, {"4582603A5700", 0x4582603A5700},
        {"ad8252232100", 0xAD8252232100}, {"4582603a57ff0123", 0x4582603A5700},  // the lower half reads 8 characters
        {"4582603a57f", 0x4582603A5700},  // odd: the last character is the lowest byte, then cleared
        {"4582603a5", 0x458200603A00},    {"4582", 0x458200000000},
        {"45", 0x004500000000},           {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(nandManufacturerValue(c.text), c.expected) << c.text;
    EXPECT_EQ(stdoutText(), "");
}

// The chip ID is compared first and exactly, and only S3E and S4E decide by themselves. Other
// chips go by manufacturer value, with 1y as the fallback, and all of them get the family Other.
TEST(VendorNandSelection, ChipIdAndManufacturer) {
    struct Case {
        std::string_view chipId;
        std::string_view manufacturerId;
        NandCounterParser parse;
        NandFamily family;
    };
    // "S3E1" and "s4e" show that neither a prefix nor another letter case matches. "4582603a"
    // falls back to 1y because its lower half is only 0x603A, which clears to 0x6000 and matches
    // no known value.
    const Case cases[] = {
        {"S3E", "4582603a5700", &parseCountersAlgoGeneric, NandFamily::S3E},
        {"S3E", "ad8252232100", &parseCountersAlgoGeneric, NandFamily::S3E},
        {"S4E", "", &parseCountersAlgoGenericS4, NandFamily::S4E},
        {"S4E", "ad8252232100", &parseCountersAlgoGenericS4, NandFamily::S4E},
        {"S3E1", "4582603a5700", &parseCounters1xSandisk, NandFamily::Other},
        {"s4e", "", &parseCounters1y, NandFamily::Other},
        {"", "4582603a5700", &parseCounters1xSandisk, NandFamily::Other},
        {"X1", "4582603A57AB", &parseCounters1xSandisk, NandFamily::Other},
        {"X1", "458260de5700", &parseCounters1xSandisk, NandFamily::Other},
        {"X1", "4582603b5700", &parseCounters1y, NandFamily::Other},
        {"X1", "AD82522321ff", &parseCounters1xHynix, NandFamily::Other},
        {"X1", "ad8252232200", &parseCounters1y, NandFamily::Other},
        {"X1", "4582603a", &parseCounters1y, NandFamily::Other},
        {"X1", "", &parseCounters1y, NandFamily::Other},
    };
    for (const Case& c : cases) {
        // The ID text goes through nandManufacturerValue first, so "4582603A57AB" arrives as
        // 0x4582603A5700 and still selects the Sandisk parser.
        const NandCounterParserSelection selection =
            selectNandCounterParser(c.chipId, nandManufacturerValue(c.manufacturerId));
        EXPECT_EQ(selection.parse, c.parse) << c.chipId << " " << c.manufacturerId;
        EXPECT_EQ(selection.family, c.family) << c.chipId << " " << c.manufacturerId;
    }
}

// The keys a family emits, in order, built from the group table as the
// structured log names them.
std::vector<std::string> expectedKeys(NandFamily family) {
    struct Row {
        const char* name;
        int other, s3e, s4e;
    };
    // Elements emitted per group, in record order. The columns add up to 120, 128 and 168 keys; a
    // 0 means that the family omits the group, and the reserved word has no row because it has no
    // key.
    const Row rows[] = {
        {"readStage", 23, 23, 33},
        {"initialReadStage", 23, 23, 23},
        {"nandStageOfLife", 8, 8, 8},
        {"dspExceptionParameter", 12, 12, 38},
        {"readStage18NumOfErrorsBin", 12, 12, 12},
        {"readStage9NumOfErrorsBin", 10, 10, 10},
        {"readStage10NumOfErrorsBin", 10, 10, 10},
        {"readStage17NumOfErrorsBin", 10, 10, 10},
        {"readStage19NumOfErrorsBin", 12, 12, 12},
        {"algoNANDAccessesBin", 0, 8, 0},
        {"retentionIndication", 0, 0, 12},
    };
    std::vector<std::string> keys;
    for (const Row& row : rows) {
        const int n = family == NandFamily::S3E ? row.s3e : family == NandFamily::S4E ? row.s4e : row.other;
        for (int i = 0; i < n; ++i) keys.push_back(std::string(row.name) + "[" + std::to_string(i) + "]");
    }
    return keys;
}

// An all-zero record must still produce every key of its family, so a counter that is zero shows
// up as 0 and is not left out.
TEST(VendorNandEmission, KeysPerFamilyInRecordOrderAllSigned32) {
    struct Case {
        NandFamily family;
        std::size_t keys;
    };
    for (const Case& c : {Case{NandFamily::Other, 120}, Case{NandFamily::S3E, 128}, Case{NandFamily::S4E, 168}}) {
        const NandCounterRecord zeros;
        const pv::Value dictionary = pv::Dictionary();
        // The dictionary is filled through a const value, so the handle is const but the contents
        // it refers to are not.
        emitNandCounterRecord(zeros, c.family, dictionary);
        const std::vector<std::string> keys = dictionary.keys();
        EXPECT_EQ(keys.size(), c.keys);
        // Comparing vectors also checks the order, which the count above does not.
        EXPECT_EQ(keys, expectedKeys(c.family));
        for (const auto& [key, value] : dictionary.entries()) {
            EXPECT_EQ(value, pv::I32(0)) << key << " is present as a signed 32-bit zero";
        }
    }
}

// Each record word gets a number that reveals its index, so an expected value is 1000 plus the
// group's first word plus the element: readStage9NumOfErrorsBin[9] is 1000 + 115 + 9 = 1124.
TEST(VendorNandEmission, ValuesComeFromTheirRecordWords) {
    NandCounterRecord record;
    for (std::uint32_t word = 0; word < kNandCounterRecordWords; ++word) record.words[word] = 1000 + word;
    record.words[64] = 0x7777;       // reserved: never emitted
    record.words[0] = 0xFFFFFFFF;    // readStage[0]
    record.words[165] = 0x80000000;  // retentionIndication[0]
    const pv::Value s4 = pv::Dictionary();
    // S4E is used for most checks because it emits the longest readStage and dspExceptionParameter
    // runs and is the only family with retentionIndication.
    emitNandCounterRecord(record, NandFamily::S4E, s4);
    struct Case {
        std::string_view key;
        std::int32_t value;
    };
    for (const Case& c : {Case{"readStage[0]", -1}, Case{"readStage[32]", 1032}, Case{"initialReadStage[0]", 1033},
                          Case{"nandStageOfLife[7]", 1063}, Case{"dspExceptionParameter[0]", 1065},
                          Case{"dspExceptionParameter[37]", 1102}, Case{"readStage18NumOfErrorsBin[0]", 1103},
                          Case{"readStage9NumOfErrorsBin[9]", 1124}, Case{"readStage19NumOfErrorsBin[11]", 1156},
                          Case{"retentionIndication[0]", std::numeric_limits<std::int32_t>::min()},
                          Case{"retentionIndication[11]", 1176}}) {
        EXPECT_EQ(s4.get(c.key), pv::I32(c.value)) << c.key;
    }
    // 0x7777 is 30583, well outside the 1000 to 1176 used for the other words, so finding it could
    // only mean that the reserved word was emitted.
    for (const auto& [key, value] : s4.entries()) EXPECT_NE(value.asI32(), 0x7777) << key;

    const pv::Value s3 = pv::Dictionary();
    emitNandCounterRecord(record, NandFamily::S3E, s3);
    EXPECT_EQ(s3.get("algoNANDAccessesBin[0]"), pv::I32(1157));
    EXPECT_EQ(s3.get("algoNANDAccessesBin[7]"), pv::I32(1164));
    // The record does hold values for these elements (1023 and 1077), so their absence shows that
    // the family limits the keys, not the data.
    EXPECT_FALSE(s3.contains("readStage[23]"));
    EXPECT_FALSE(s3.contains("dspExceptionParameter[12]"));
}

// The dictionary may already hold entries from elsewhere. Emission overwrites keys of its own,
// even when the old value has another type, and leaves the others alone.
TEST(VendorNandEmission, ReplacesItsKeysAndKeepsOthers) {
    const pv::Value dictionary = pv::Dictionary({{"RD", pv::I32(5)}, {"readStage[3]", pv::String("old")}});
    NandCounterRecord record;
    record.words[3] = 42;
    emitNandCounterRecord(record, NandFamily::Other, dictionary);
    // 120 keys of the family plus "RD"; readStage[3] was there before and is replaced, so it does
    // not add to the count.
    EXPECT_EQ(dictionary.count(), 121u);
    EXPECT_EQ(dictionary.get("RD"), pv::I32(5));
    EXPECT_EQ(dictionary.get("readStage[3]"), pv::I32(42));
}

TEST(VendorNandEmission, SelectedParserThroughToKeys) {
    // A Sandisk bus: readStage[19] is block word 301, and an all-ones word
    // is logged as -1; the words the map leaves are logged as 0.
    std::vector<std::uint8_t> block = distinctBlock();
    // Sets bytes 1204 to 1207, the whole of word 301, so that the value is the same in either byte
    // order and reads as -1 when signed.
    for (std::size_t i = 0; i < 4; ++i) block[301 * 4 + i] = 0xFF;
    // "S5X" is not a chip ID that decides by itself, so the manufacturer value does, after its
    // last byte ff has been cleared.
    const NandCounterParserSelection selection = selectNandCounterParser("S5X", nandManufacturerValue("4582603a57ff"));
    NandCounterRecord record;
    selection.parse(block, &record);
    const pv::Value dictionary = pv::Dictionary();
    emitNandCounterRecord(record, selection.family, dictionary);
    EXPECT_EQ(dictionary.count(), 120u);
    EXPECT_EQ(dictionary.get("readStage[19]"), pv::I32(-1));
    EXPECT_EQ(dictionary.get("readStage[0]"), pv::I32(static_cast<std::int32_t>(blockValue(256))));
    // The Sandisk map fills 42 record words, yet all 120 keys appear; this one and the last check
    // are elements it leaves at zero.
    EXPECT_EQ(dictionary.get("readStage[6]"), pv::I32(0));
    EXPECT_EQ(dictionary.get("dspExceptionParameter[9]"), pv::I32(static_cast<std::int32_t>(blockValue(10))));
    EXPECT_EQ(dictionary.get("readStage19NumOfErrorsBin[11]"), pv::I32(0));
}

}  // namespace
}  // namespace nandinfo
