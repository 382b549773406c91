/*
 * Checks ASPParseBufferToCxt, which decodes counter records into two places at once: named slots
 * of a LegacyStatsContext and a list of key and value pairs in the same context. The result is 1
 * or 0 for the whole buffer, not a count of values. The tests build buffers from the counter
 * encoder's records, decode them, and compare slots and pairs separately, since a failure clears
 * one slot but leaves the list alone. ASPReleaseContext is the closing step that returns the
 * record to zeros.
 */
#include "nandinfo/parsers/legacy_parser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/parsers/context_pairs.hpp"

namespace nandinfo {
namespace {

using test::indexedKeys;
using test::keysOf;
using test::Pairs;
using test::pairsOf;
using test::ScopedLegacyContext;
using Bytes = std::vector<std::uint8_t>;

int parse(LegacyStatsContext& cxt, const Bytes& bytes) {
    return ASPParseBufferToCxt(&cxt, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The tests that append something bad to this buffer rely on both records being complete, so that
// two slots and two pairs are filled before the failure.
Bytes versionAndWrites() {
    Bytes b;
    appendCounterRecord(b, 53, {3});
    appendCounterRecord(b, 4, {1000});
    return b;
}

TEST(LegacyParser, CompleteBufferSucceeds) {
    ScopedLegacyContext cxt;
    EXPECT_EQ(parse(cxt, versionAndWrites()), 1);
    EXPECT_EQ(cxt.exportVersion, 3u);
    EXPECT_EQ(cxt.hostWrites, 1000u);
    EXPECT_EQ(cxt.driverVersion, -1);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"exportVersion", 3}, {"hostWrites", 1000}}));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// Decoding has no rollback: both pairs and hostWrites survive, and a cleared exportVersion slot is
// what marks the context as failed. The list still holds the exportVersion pair, so slot and list
// disagree after a failure.
TEST(LegacyParser, FailuresClearExportVersionAndKeepWhatWasDecoded) {
    struct Case {
        const char* label;
        std::uint32_t id;
        std::uint32_t n;
    };
    const Case cases[] = {
        {"end marker with no elements", 0x30000001, 0},
        {"end marker with elements", 0xFFFFFFFF, 1},
        {"truncated record", 7, 2},
    };
    for (const Case& k : cases) {
        Bytes b = versionAndWrites();
        appendCounterHeader(b, k.id, k.n);
        appendCounterWord(b, 77);  // one word where k.n may announce more
        ScopedLegacyContext cxt;
        EXPECT_EQ(parse(cxt, b), 0) << k.label;
        EXPECT_EQ(cxt.exportVersion, 0u) << k.label;
        EXPECT_EQ(cxt.hostWrites, 1000u) << k.label;
        // The truncated record announces two elements for id 7 and has one; the word that is there
        // must not reach the slot.
        EXPECT_EQ(cxt.hostReads, 0u) << k.label;
        EXPECT_EQ(keysOf(cxt), (std::vector<std::string>{"exportVersion", "hostWrites"})) << k.label;
    }
}

TEST(LegacyParser, RecordsThatStoreNothing) {
    struct Case {
        const char* label;
        Bytes buffer;
        int result;
        Pairs pairs;
    };
    auto with = [](auto fill) {
        Bytes b;
        fill(b);
        return b;
    };
    // Id 0xFFFF does not end decoding here, with or without a record behind it. A zero word reads
    // as a header of id 0 with no elements, so zero padding still succeeds. Extra elements are
    // stepped over: {4, 5, 6} stores 4 and the next record is found. Fewer than 8 bytes left after
    // a record are ignored, but a buffer without one whole word returns 0.
    const Case cases[] = {
        {"0xFFFF is an ordinary key outside the table",
         with([](Bytes& b) { appendCounterRecord(b, 0xFFFF, {5}); }),
         1,
         {}},
        {"0xFFFF before another record",
         with([](Bytes& b) {
             appendCounterRecord(b, 0xFFFF, {5});
             appendCounterRecord(b, 10, {4});
         }),
         1,
         {{"boots", 4}}},
        {"0x30000000 is ordinary", with([](Bytes& b) { appendCounterRecord(b, 0x30000000, {5}); }), 1, {}},
        {"trailing zero words",
         with([](Bytes& b) {
             appendCounterRecord(b, 10, {4});
             appendCounterWord(b, 0);
             appendCounterWord(b, 0);
         }),
         1,
         {{"boots", 4}}},
        {"extra elements of a counter",
         with([](Bytes& b) {
             appendCounterRecord(b, 10, {4, 5, 6});
             appendCounterRecord(b, 9, {3});
         }),
         1,
         {{"boots", 4}, {"shutdowns", 3}}},
        {"trailing bytes ignored",
         with([](Bytes& b) {
             appendCounterRecord(b, 10, {4});
             b.insert(b.end(), 5, 0xEE);
         }),
         1,
         {{"boots", 4}}},
        {"shorter than a word", Bytes(7, 0), 0, {}},
        {"empty", Bytes{}, 0, {}},
    };
    for (const Case& k : cases) {
        ScopedLegacyContext cxt;
        EXPECT_EQ(parse(cxt, k.buffer), k.result) << k.label;
        EXPECT_EQ(pairsOf(cxt), k.pairs) << k.label;
        EXPECT_EQ(cxt.driverVersion, -1) << k.label;
    }
}

TEST(LegacyParser, CounterWithNoElementsLeavesItsSlot) {
    Bytes b;
    appendCounterHeader(b, 4, 0);
    ScopedLegacyContext cxt;
    // The value set beforehand shows that the parser neither resets the slots at the start nor
    // writes a zero for a counter without elements.
    cxt.hostWrites = 12;
    EXPECT_EQ(parse(cxt, b), 1);
    EXPECT_EQ(cxt.hostWrites, 12u);
    EXPECT_EQ(cxt.keyHead, nullptr);
}

// A case sets one of the two member pointers and leaves the other null, because the slots come in
// two widths and a pointer to member has a fixed type.
TEST(LegacyParser, SlotsTakeTheirCounters) {
    struct Case {
        std::uint32_t id;
        std::uint64_t LegacyStatsContext::*wide;
        std::uint32_t LegacyStatsContext::*narrow;
    };
    const Case cases[] = {
        {53, nullptr, &LegacyStatsContext::exportVersion},
        {52, nullptr, &LegacyStatsContext::numVirtualBlocks},
        {51, nullptr, &LegacyStatsContext::blocksPerVirtualBlock},
        {50, nullptr, &LegacyStatsContext::pagesPerVirtualBlock},
        {49, nullptr, &LegacyStatsContext::bytesPerPage},
        {7, &LegacyStatsContext::hostReads, nullptr},
        {4, &LegacyStatsContext::hostWrites, nullptr},
        {48, &LegacyStatsContext::numFreeVirtualBlocks, nullptr},
        {17, &LegacyStatsContext::wearLevMoves, nullptr},
        {19, &LegacyStatsContext::nandReads, nullptr},
        {18, &LegacyStatsContext::nandWrites, nullptr},
        {20, &LegacyStatsContext::bandErases, nullptr},
        {12, &LegacyStatsContext::IND_pool_free, nullptr},
        {13, &LegacyStatsContext::IND_pool_count, nullptr},
        {56, &LegacyStatsContext::utilFormatTime, nullptr},
        {28, &LegacyStatsContext::numSleepOps, nullptr},
        {45, &LegacyStatsContext::maxHighEnduranceBlockErases, nullptr},
    };
    Bytes b;
    // The high half is non-zero so that truncation shows. Id 53 sends 0xA000000035: a 64-bit slot
    // must hold all of it, a 32-bit slot just 0x35, which is 53.
    for (const Case& k : cases) appendCounterRecord(b, k.id, {(std::uint64_t{0xA0} << 32) + k.id});
    ScopedLegacyContext cxt;
    ASSERT_EQ(parse(cxt, b), 1);
    for (const Case& k : cases) {
        if (k.narrow != nullptr) {
            EXPECT_EQ(cxt.*k.narrow, k.id) << k.id;  // low 32 bits
        } else {
            EXPECT_EQ(cxt.*k.wide, (std::uint64_t{0xA0} << 32) + k.id) << k.id;
        }
    }
    EXPECT_EQ(pairsOf(cxt).size(), std::size(cases));
}

// Indexes follow the name directly, as in ECBins0. For id 14, 12 elements are cut to the
// configured 10, and the boots record is found if the parser has advanced by all 12. A single
// element keeps the bare name.
TEST(LegacyParser, RunsAreNamedWithoutSeparator) {
    struct Case {
        std::uint32_t id;
        std::uint32_t n;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {54, 100, indexedKeys("ECBins", 100)},
        {14, 10, indexedKeys("hostWriteLogHisto", 10)},
        {14, 12, indexedKeys("hostWriteLogHisto", 10)},
        {14, 1, {"hostWriteLogHisto"}},
    };
    for (const Case& k : cases) {
        Bytes b;
        appendCounterHeader(b, k.id, k.n);
        for (std::uint32_t i = 0; i < k.n; ++i) appendCounterWord(b, i);
        appendCounterRecord(b, 10, {4});
        ScopedLegacyContext cxt;
        EXPECT_EQ(parse(cxt, b), 1) << k.id << "x" << k.n;
        std::vector<std::string> keys = k.keys;
        keys.push_back("boots");
        EXPECT_EQ(keysOf(cxt), keys) << k.id << "x" << k.n;
    }
}

// The values land both in the five-slot array and in the pair list. Seven elements fill five slots
// and make five pairs, without writing past the array; three leave the last two slots at 0.
TEST(LegacyParser, ReadCountHistoFillsItsSlots) {
    struct Case {
        std::uint32_t n;
        std::uint64_t histo[5];
    };
    const Case cases[] = {
        {5, {10, 11, 12, 13, 14}},
        {3, {10, 11, 12, 0, 0}},
        {7, {10, 11, 12, 13, 14}},
        {1, {10, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        Bytes b;
        appendCounterHeader(b, 265, k.n);
        for (std::uint32_t i = 0; i < k.n; ++i) appendCounterWord(b, 10 + i);
        ScopedLegacyContext cxt;
        EXPECT_EQ(parse(cxt, b), 1) << k.n;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cxt.readCountHisto[i], k.histo[i]) << k.n << "[" << i << "]";
        const std::uint32_t stored = std::min<std::uint32_t>(k.n, 5);
        EXPECT_EQ(keysOf(cxt),
                  stored == 1 ? std::vector<std::string>{"readCountHisto"} : indexedKeys("readCountHisto", stored));
    }
}

// Comparing the raw bytes covers the list pointers and slots the test does not name. A released
// record therefore differs from a parsed one in driverVersion, which is 0 and not -1. Releasing
// null must be harmless.
TEST(LegacyParser, ReleaseZeroFillsTheWholeRecord) {
    Bytes b = versionAndWrites();
    appendCounterRecord(b, 265, {1, 2, 3, 4, 5});
    appendCounterRecord(b, 52, {2048});
    LegacyStatsContext cxt{};
    ASSERT_EQ(parse(cxt, b), 1);
    ASPReleaseContext(&cxt);
    const LegacyStatsContext zero{};
    EXPECT_EQ(std::memcmp(&cxt, &zero, sizeof(cxt)), 0);
    EXPECT_EQ(cxt.driverVersion, 0);
    ASPReleaseContext(nullptr);
}

TEST(LegacyParser, NullArgumentsFail) {
    // Eight bytes make one whole word, so the null context is what fails the call and not the
    // length.
    EXPECT_EQ(ASPParseBufferToCxt(nullptr, "12345678", 8), 0);
    ScopedLegacyContext cxt;
    EXPECT_EQ(ASPParseBufferToCxt(&cxt, nullptr, 64), 0);
    EXPECT_EQ(cxt.driverVersion, -1);
}

}  // namespace
}  // namespace nandinfo
