/*
 * Checks ASPMSPParseBufferToCxt on entries made of a 2-byte key, a 2-byte length in bytes and then
 * 4-byte elements, little-endian. Small helpers build entries that are joined with operator+, and
 * the tests compare the number of values, the stored pairs and the message. The central rule is
 * that the parser stores at most the configured number of elements but advances by the length in
 * the entry. Messages are kept per process and the first one stays, so tests that expect a
 * particular text depend on what ran before them.
 */
#include "nandinfo/parsers/msp_parser.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "platform/wire.hpp"

namespace nandinfo {
namespace {

using test::indexedKeys;
using test::keysOf;
using test::Pairs;
using test::pairsOf;
using test::ScopedGenericContext;
using Bytes = std::vector<std::uint8_t>;

// Messages print these keys in decimal: 0x1029 appears as 4137, 0x1028 as 4136, 0x1018 as 4120 and
// 0x2003 as 8195.
constexpr std::uint16_t kReadFail = 0x1029;
constexpr std::uint16_t kReadErasedPage = 0x1028;
constexpr std::uint16_t kFS2decodedBitFlips = 0x1018;
constexpr std::uint16_t kLowerDieTemperature = 0x2003;
constexpr std::uint16_t kDYCE1TargetBitflips = 0x1046;

std::uint32_t parse(GenericParserContext& cxt, const Bytes& bytes) {
    return ASPMSPParseBufferToCxt(&cxt, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::vector<std::uint32_t> sequence(std::size_t n, std::uint32_t first) {
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// lower_die_temperature with 72 bytes: its 16 configured elements (100 to
// 115), then 8 bytes that would read as a whole readErasedPage entry if a
// parser took the configured length for the entry's length.
Bytes lowerDieTemperatureWithDecoy() {
    Bytes data;
    for (std::uint32_t v = 100; v < 116; ++v) platform::wire::appendLE(data, v, 4);
    data.insert(data.end(), {0x28, 0x10, 4, 0, 7, 0, 0, 0});
    Bytes b;
    appendMSPBytes(b, kLowerDieTemperature, data);
    return b;
}

// Takes the left side by value, so chains such as a + b + c extend a temporary and leave the named
// buffers unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes entry(std::uint16_t key, std::initializer_list<std::uint32_t> e) {
    Bytes b;
    appendMSPEntry(b, key, e);
    return b;
}

Bytes raw(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

TEST(MSPParser, EntriesAndMarkers) {
    struct Case {
        const char* label;
        Bytes buffer;
        std::uint32_t result;
        Pairs pairs;
    };
    const Bytes readFail = entry(kReadFail, {42});
    Bytes longSkip;
    appendMSPHeader(longSkip, kMSPSkipKey, 9);
    Bytes longKnown;
    appendMSPHeader(longKnown, kReadFail, 8);
    // Length 0 makes any of these headers an empty one, even with the end key, and decoding goes
    // on behind it. With elements the end key stops decoding, while the skip key and keys outside
    // the table are stepped over. An entry that reaches past the buffer stops decoding without
    // storing anything: longKnown announces 8 where 4 bytes follow, and the element that is there
    // is not taken. None of these cases records a message.
    const Case cases[] = {
        {"empty headers only", raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0, {}},
        {"end marker first", entry(kMSPEndKey, {0}) + readFail, 0, {}},
        {"end key with length 0 is an empty header", raw({0xFF, 0x2F, 0, 0}) + readFail, 1, {{"readFail", 42}}},
        {"skip key stepped over", entry(kMSPSkipKey, {1, 2, 3}) + readFail, 1, {{"readFail", 42}}},
        {"keys outside the table",
         entry(0x0000, {1}) + entry(0x1049, {2}) + entry(0x2000, {3}) + entry(0x2017, {4}) + readFail,
         1,
         {{"readFail", 42}}},
        {"values widen unsigned", entry(kReadFail, {0xFFFFFFFFu}), 1, {{"readFail", 4294967295u}}},
        {"skip entry past the end stops", longSkip + raw({1, 2, 3, 4}), 0, {}},
        {"known entry past the end stops", readFail + longKnown + raw({1, 2, 3, 4}), 1, {{"readFail", 42}}},
        {"fewer than 4 bytes left", readFail + raw({0x29, 0x10, 4}), 1, {{"readFail", 42}}},
    };
    for (const Case& k : cases) {
        ScopedGenericContext cxt;
        EXPECT_EQ(parse(cxt, k.buffer), k.result) << k.label;
        EXPECT_EQ(pairsOf(cxt), k.pairs) << k.label;
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// A run counts with its elements, not as one entry: 20 from the run and 1 from readFail.
TEST(MSPParser, ResultCountsValues) {
    Bytes b;
    appendMSPEntry(b, kDYCE1TargetBitflips, sequence(20, 1));
    appendMSPEntry(b, kReadFail, {5});
    ScopedGenericContext cxt;
    EXPECT_EQ(parse(cxt, b), 21u);
    std::vector<std::string> keys = indexedKeys("DYCE1_Target_Bitflips", 20);
    keys.push_back("readFail");
    EXPECT_EQ(keysOf(cxt), keys);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// Size mismatches record a message, so each case runs in a process of its
// own to see its message first.
struct SizeCase {
    const char* label;
    Bytes buffer;
    std::uint32_t result;
    std::vector<std::string> keys;
    const char* message;
};

// Keeps the listed test names short and stable.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class MSPSizeMismatch : public ::testing::TestWithParam<SizeCase> {};

// A length that differs from the configured one is reported, but decoding continues with the next
// entry. The number of values is the length divided by 4, rounded down and capped at the
// configured count.
TEST_P(MSPSizeMismatch, DecodesWholeElementsAndGoesOn) {
    const SizeCase& k = GetParam();
    ScopedGenericContext cxt;
    EXPECT_EQ(parse(cxt, k.buffer), k.result);
    EXPECT_EQ(keysOf(cxt), k.keys);
    EXPECT_STREQ(GetAPIErrorMessage(), k.message);
}

std::vector<std::string> withReadFail(std::vector<std::string> keys) {
    keys.push_back("readFail");
    return keys;
}

// In the long run, 72 bytes hold 18 elements and 16 are kept. Advancing by the configured 64 bytes
// would land on the decoy and give 18 values instead of 17. Two bytes give no value and six give
// one, and the next header starts right behind them without padding. The labels become test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, MSPSizeMismatch,
    ::testing::Values(
        SizeCase{"ShortRunKeepsPlainName",
                 entry(kFS2decodedBitFlips, {3}) + entry(kReadFail, {1}),
                 2,
                 {"FS2decodedBitFlips", "readFail"},
                 "ASPMSPParseBufferToCxt: FS2decodedBitFlips(4120): cfg 11 elements; (11*4) cfg bytes != (4) buffer "
                 "bytes"},
        SizeCase{"LongRunIsCutAndSkipped", lowerDieTemperatureWithDecoy() + entry(kReadFail, {1}), 17,
                 withReadFail(indexedKeys("lower_die_temperature", 16)),
                 "ASPMSPParseBufferToCxt: lower_die_temperature(8195): cfg 16 elements; (16*4) cfg bytes != (72) "
                 "buffer bytes"},
        SizeCase{"PartialElementAddsNothing",
                 raw({0x29, 0x10, 2, 0, 0xAA, 0xBB}) + entry(kReadFail, {1}),
                 1,
                 {"readFail"},
                 "ASPMSPParseBufferToCxt: readFail(4137): cfg 1 elements; (1*4) cfg bytes != (2) buffer bytes"},
        SizeCase{"SixBytesGiveOneValue",
                 raw({0x28, 0x10, 6, 0, 9, 0, 0, 0, 0xAA, 0xBB}) + entry(kReadFail, {1}),
                 2,
                 {"readErasedPage", "readFail"},
                 "ASPMSPParseBufferToCxt: readErasedPage(4136): cfg 1 elements; (1*4) cfg bytes != (6) buffer bytes"}),
    [](const auto& info) { return std::string(info.param.label); });

// The value comes from the front of the entry: 9, with the trailing 0xAA and 0xBB dropped. In the
// second buffer the last stored value is 115, the sixteenth element.
TEST(MSPParser, LongEntryIsReadFromItsFirstBytes) {
    Bytes b = raw({0x28, 0x10, 6, 0, 9, 0, 0, 0, 0xAA, 0xBB});
    ScopedGenericContext cxt;
    EXPECT_EQ(parse(cxt, b), 1u);
    EXPECT_EQ(pairsOf(cxt), (Pairs{{"readErasedPage", 9}}));
    // The decoy past the configured length is data, not a header.
    Bytes d = lowerDieTemperatureWithDecoy();
    ScopedGenericContext second;
    EXPECT_EQ(parse(second, d), 16u);
    EXPECT_EQ(second.valueTail->value, 115u);
}

// The length is signed, so negative values down to INT32_MIN must be refused before they can be
// taken for a large unsigned size.
TEST(MSPParser, RejectsMissingOrEmptyBuffers) {
    const Bytes b = entry(kReadFail, {1});
    struct Case {
        const void* buffer;
        std::int32_t length;
    };
    const Case cases[] = {{nullptr, 8}, {b.data(), 0}, {b.data(), -1}, {b.data(), INT32_MIN}};
    for (const Case& k : cases) {
        ScopedGenericContext cxt;
        EXPECT_EQ(ASPMSPParseBufferToCxt(&cxt, k.buffer, k.length), 0u) << k.length;
        EXPECT_EQ(cxt.keyHead, nullptr);
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "ASPMSPParseBufferToCxt: Passed in invalid buffer or empty buffer");
}

// With a null context the first store fails and ends the loop, even for an entry of a single
// element. The result stays 0, and the message names the first key rather than the second.
TEST(MSPParser, EntryThatCannotBeStoredEndsDecoding) {
    const Bytes b = entry(kReadErasedPage, {1}) + entry(kReadFail, {2});
    EXPECT_EQ(ASPMSPParseBufferToCxt(nullptr, b.data(), static_cast<std::int32_t>(b.size())), 0u);
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "ASPMSPParseBufferToCxt: readErasedPage(4136): Error adding 1 elements to context");
}

TEST(MSPParser, EveryKeyOfTheTable) {
    // Key and index are both part of the value, so readFail, key 4137, must come back as 413700.
    auto valueOf = [](const MSPStatsKey& key, std::uint32_t index) { return key.id * 100 + index; };
    Bytes b;
    appendEveryMSPKey(b, valueOf);
    appendMSPEndMarker(b);
    // Reading this entry would raise the result by one and replace the value of readFail with 0.
    appendMSPEntry(b, kReadFail, {0});  // after the end: never read

    std::uint32_t expected = 0;
    for (const MSPStatsKey& key : mspStatsKeys()) expected += key.count;
    ScopedGenericContext cxt;
    ASSERT_EQ(parse(cxt, b), expected);
    const pv::Value dict = CreateDictFromCxt(&cxt);
    ASSERT_EQ(dict.count(), expected);
    for (const MSPStatsKey& key : mspStatsKeys()) {
        for (std::uint32_t i = 0; i < key.count; ++i) {
            const std::string name =
                key.count == 1 ? std::string(key.name()) : std::string(key.name()) + std::to_string(i);
            EXPECT_EQ(dict.get(name), pv::U64(valueOf(key, i))) << name;
        }
    }
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

}  // namespace
}  // namespace nandinfo
