/*
 * Feeds hand-built counter buffers to ASPFTLParseBufferToCxt and compares the returned count, the
 * pairs left in the context and the recorded error message. A buffer is a chain of records made of
 * 8-byte words: a header with key id and element count, then the elements. Most tests decode into
 * a fresh ScopedGenericContext and read it back through pairsOf, keysOf or CreateDictFromCxt. The
 * error message is shared by the process and keeps the first text recorded, so a check for "NA"
 * also needs that no earlier test in the same process has recorded one.
 */
#include "nandinfo/parsers/ftl_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"

namespace nandinfo {
namespace {

using test::indexedKeys;
using test::keysOf;
using test::Pairs;
using test::pairsOf;
using test::ScopedGenericContext;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint64_t> sequence(std::size_t n, std::uint64_t first = 1) {
    std::vector<std::uint64_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = first + i;
    return v;
}

std::uint32_t parse(GenericParserContext& cxt, const Bytes& bytes) {
    return ASPFTLParseBufferToCxt(&cxt, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// A single counter stores the first element of its record, yet the parser steps over as many words
// as the header announces: {5, 6, 8} under id 2 stores 5, and the record of id 1 is still found
// behind it. Ending early records no message; the result counts what was stored until then.
TEST(FTLParser, SingleCountersTakeTheFirstElement) {
    struct Case {
        const char* label;
        Bytes buffer;
        std::uint32_t result;
        Pairs pairs;
    };
    // The comma fold runs the steps from left to right, which fixes the order of the records in
    // the buffer.
    auto build = [](auto&&... steps) {
        Bytes b;
        (steps(b), ...);
        return b;
    };
    auto record = [](std::uint32_t id, std::initializer_list<std::uint64_t> e) {
        const std::vector<std::uint64_t> copy(e);
        return [id, copy](Bytes& b) { appendCounterRecord(b, id, copy); };
    };
    auto header = [](std::uint32_t id, std::uint32_t n) {
        return [id, n](Bytes& b) { appendCounterHeader(b, id, n); };
    };
    auto word = [](std::uint64_t w) { return [w](Bytes& b) { appendCounterWord(b, w); }; };
    auto bytes = [](std::size_t n) { return [n](Bytes& b) { b.insert(b.end(), n, 0xAB); }; };

    // Id 0xFFFF ends decoding when its record has elements and is passed over when its count is 0.
    // Ids above 0x30000000 end it too, while 0x30000000 itself is skipped like an unknown key. A
    // record announcing more than the buffer holds stores nothing: id 4 asks for 5 words with 4
    // present, and id 1 asks for one word with 7 bytes present.
    const Case cases[] = {
        {"one counter", build(record(1, {7})), 1, {{"version", 7}}},
        {"extra elements skipped",
         build(record(2, {5, 6, 8}), record(1, {9})),
         2,
         {{"hostWriteXacts", 5}, {"version", 9}}},
        {"empty 0xFFFF header skipped", build(header(0xFFFF, 0), record(1, {7})), 1, {{"version", 7}}},
        {"empty header of a key skipped", build(header(4, 0), record(1, {7})), 1, {{"version", 7}}},
        {"0xFFFF with elements ends", build(record(1, {7}), record(0xFFFF, {0}), record(4, {3})), 1, {{"version", 7}}},
        {"above 0x30000000 ends", build(record(0x30000001, {0}), record(1, {7})), 0, {}},
        {"0x30000000 is skipped", build(record(0x30000000, {1, 2}), record(1, {7})), 1, {{"version", 7}}},
        {"unknown keys skipped",
         build(record(21, {1}), record(675, {1, 2}), record(1000, {3}), record(1, {7})),
         1,
         {{"version", 7}}},
        {"truncated record ends",
         build(record(1, {7}), header(4, 5), word(1), word(2), word(3), word(4)),
         1,
         {{"version", 7}}},
        {"trailing bytes ignored", build(record(1, {7}), bytes(7)), 1, {{"version", 7}}},
        {"element cut by the size", build(header(1, 1), bytes(7)), 0, {}},
        {"shorter than a word", build(bytes(7)), 0, {}},
        {"end marker first", build(record(0xFFFF, {0}), record(1, {7})), 0, {}},
    };
    for (const Case& k : cases) {
        ScopedGenericContext cxt;
        EXPECT_EQ(parse(cxt, k.buffer), k.result) << k.label;
        EXPECT_EQ(pairsOf(cxt), k.pairs) << k.label;
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// A run of 120 elements against a configured 100 stores 100 but must advance by 120 words. A run
// of one element takes the bare prefix without an index, hence "ECBins_" for n = 1.
TEST(FTLParser, RunsAreCutToTheConfiguredCount) {
    struct Case {
        std::uint32_t n;
        std::vector<std::string> keys;
        std::uint32_t result;
    };
    const Case cases[] = {
        {100, indexedKeys("ECBins_", 100), 100},
        {120, indexedKeys("ECBins_", 100), 100},
        {3, indexedKeys("ECBins_", 3), 3},
        {1, {"ECBins_"}, 1},
    };
    for (const Case& k : cases) {
        Bytes b;
        appendCounterRecord(b, 54, sequence(k.n, 500));
        appendCounterRecord(b, 1, {7});  // decoded only if exactly n words were skipped
        ScopedGenericContext cxt;
        EXPECT_EQ(parse(cxt, b), k.result + 1) << k.n;
        std::vector<std::string> keys = k.keys;
        keys.push_back("version");
        EXPECT_EQ(keysOf(cxt), keys) << k.n;
        EXPECT_EQ(cxt.valueHead->value, 500u);
    }
}

// Each mismatch case runs in a process of its own so that its message is the
// first one.
struct MismatchCase {
    std::uint32_t n;
    const char* message;
};
// Keeps the listed test names short and stable.
void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.n << " elements"; }

class FTLMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(FTLMismatch, RecordsTheBufferCount) {
    Bytes b;
    appendCounterRecord(b, 54, sequence(GetParam().n));
    ScopedGenericContext cxt;
    parse(cxt, b);
    EXPECT_STREQ(GetAPIErrorMessage(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FTLMismatch,
    ::testing::Values(
        MismatchCase{120, "ASPFTLParseBufferToCxt: ECBins(54): (#100) cfg elements != (120) buffer elements"},
        MismatchCase{3, "ASPFTLParseBufferToCxt: ECBins(54): (#100) cfg elements != (3) buffer elements"},
        MismatchCase{1, "ASPFTLParseBufferToCxt: ECBins(54): (#100) cfg elements != (1) buffer elements"}),
    [](const auto& info) { return std::to_string(info.param.n); });

// Both records mismatch: the 4 elements of a configured 10 are stored as they are, and 9 are cut
// to the configured 5, which gives 9 in total.
TEST(FTLParser, OnlyTheFirstMessageSurvives) {
    Bytes b;
    appendCounterRecord(b, 14, sequence(4));   // hostWriteLogHisto, configured 10
    appendCounterRecord(b, 265, sequence(9));  // readCountHisto, configured 5
    ScopedGenericContext cxt;
    EXPECT_EQ(parse(cxt, b), 4u + 5u);
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "ASPFTLParseBufferToCxt: hostWriteLogHisto(14): (#10) cfg elements != (4) buffer elements");
}

// The null context makes each store fail. A single counter is still counted, so 2 comes back
// although nothing was stored, and the message names the first failure, id 2.
TEST(FTLParser, SingleCounterThatCannotBeStoredIsCountedAndDecodingGoesOn) {
    Bytes b;
    appendCounterRecord(b, 2, {5});
    appendCounterRecord(b, 3, {6});
    EXPECT_EQ(ASPFTLParseBufferToCxt(nullptr, b.data(), static_cast<std::uint32_t>(b.size())), 2u);
    EXPECT_STREQ(GetAPIErrorMessage(), "ASPFTLParseBufferToCxt: hostWriteXacts(2) cannot add 1 element to context");
}

// For a run, a failed store stops the loop. Had decoding gone on, the counter of id 1 behind it
// would have made the result 1.
TEST(FTLParser, RunThatCannotBeStoredEndsDecoding) {
    Bytes b;
    appendCounterRecord(b, 54, sequence(100));
    appendCounterRecord(b, 1, {7});
    EXPECT_EQ(ASPFTLParseBufferToCxt(nullptr, b.data(), static_cast<std::uint32_t>(b.size())), 0u);
    EXPECT_STREQ(GetAPIErrorMessage(), "ASPFTLParseBufferToCxt: ECBins(54): Cannot add 100 elements to context");
}

TEST(FTLParser, NullBufferYieldsNothing) {
    ScopedGenericContext cxt;
    EXPECT_EQ(ASPFTLParseBufferToCxt(&cxt, nullptr, 64), 0u);
    EXPECT_EQ(cxt.keyHead, nullptr);
}

TEST(FTLParser, EveryKeyOfTheTable) {
    // The value encodes where it came from, so a mix-up of keys or indexes shows: id 54 with index
    // 7 gives 54007.
    auto valueOf = [](const StatsBufferKey& key, std::uint32_t index) { return std::uint64_t{key.id} * 1000 + index; };
    Bytes b;
    appendEveryFTLKey(b, valueOf);
    appendCounterEndMarker(b);
    // Reading this record would give a result of 2165 and turn version into 999999, because the
    // dictionary keeps the last value of a repeated key.
    appendCounterRecord(b, 1, {999999});  // after the end: never read

    ScopedGenericContext cxt;
    ASSERT_EQ(parse(cxt, b), 2164u);
    const pv::Value dict = CreateDictFromCxt(&cxt);
    // Repeated names would fold into one entry, so an equal count also shows that the stored names
    // are distinct.
    ASSERT_EQ(dict.count(), 2164u);
    for (const StatsBufferKey& key : statsBufferKeys()) {
        if (!key.isRun()) {
            EXPECT_EQ(dict.get(key.name()), pv::U64(valueOf(key, 0))) << key.name();
            continue;
        }
        for (std::uint32_t i = 0; i < key.count; ++i) {
            const std::string name = std::string(key.prefix()) + std::to_string(i);
            EXPECT_EQ(dict.get(name), pv::U64(valueOf(key, i))) << name;
        }
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

}  // namespace
}  // namespace nandinfo
