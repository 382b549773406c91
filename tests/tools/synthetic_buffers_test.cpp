// The synthetic controller's buffers, and the default device that answers
// with them.
#include "synthetic/synthetic_buffers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "nandinfo/controller/asp_connection.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "synthetic/key_names.hpp"
#include "synthetic/plausible_values.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "platform/platform.hpp"
#include "platform/sim/buffer.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"
#include "tools/nandinfo/parser_contexts.hpp"
#include "tunnel_fetch.hpp"

namespace {

// The number of values over all FTL keys, not the number of keys: ECBins alone adds 100. Each
// value gets its own dictionary entry, so the same figure checks both the parser's count and the
// dictionary's size.
constexpr std::size_t kEveryFTLValue = 2164;
// The place the buffer descriptions are said to come from. Error messages start with it, followed
// by the path inside the description.
constexpr const char* kAt = "/registry/0/driver/tunnel/13";

// A key with several values counts once for each, as in the decoded dictionary, so the sum of the
// counts is needed and not the size of the table.
std::size_t everyMSPValue() {
    std::size_t n = 0;
    for (const nandinfo::MSPStatsKey& key : nandinfo::mspStatsKeys()) n += key.count;
    return n;
}

// The generators have to be installed before a description with "generate" can be read. Tests call
// this many times, so installing them again must change nothing. A failure is recorded as a test
// failure and gives an empty string, and the caller runs on.
std::string generate(std::string_view json) {
    synthetic::installSyntheticBufferGenerators();
    const diag::Result<std::string> bytes =
        sim::readBufferDescription(pv::fromJson(json).valueOr(pv::Value()), kAt, nullptr);
    EXPECT_TRUE(bytes) << json << ": " << bytes.status().message();
    return bytes.valueOr({});
}

// count is what the parser returned and includes repeats of a key, while dict has one entry per
// name. The two differ as soon as a buffer holds the key set more than once.
struct Decoded {
    std::uint32_t count = 0;
    pv::Value dict;
};

// The dictionary is built while the context still exists, since cxt is released when the function
// returns.
Decoded decodeFTL(const std::string& bytes) {
    tools::ScopedGenericContext cxt;
    Decoded d;
    d.count = nandinfo::ASPFTLParseBufferToCxt(cxt.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    d.dict = nandinfo::CreateDictFromCxt(cxt.get());
    return d;
}

// Takes a pointer and a size, not a string, so that it can decode generated strings and buffers
// fetched from the device alike.
Decoded decodeMSP(const void* data, std::size_t size) {
    tools::ScopedGenericContext cxt;
    Decoded d;
    d.count = nandinfo::ASPMSPParseBufferToCxt(cxt.get(), data, static_cast<std::int32_t>(size));
    d.dict = nandinfo::CreateDictFromCxt(cxt.get());
    return d;
}

// The synthetic values read what a name says from names generated beside the
// key tables: they must be the tables' names, position for position.
TEST(SyntheticBuffers, GeneratedKeyNamesAreTheTablesNames) {
    const auto ftl = nandinfo::statsBufferKeys();
    // The sizes must match before the loop, which uses an index of one table to read the three
    // generated arrays. A key inserted in one place alone would otherwise shift every later
    // comparison or run past the end.
    ASSERT_EQ(ftl.size(), synthetic::key_names::kFTL.size());
    for (std::size_t i = 0; i < ftl.size(); ++i) {
        EXPECT_EQ(ftl[i].name(), synthetic::key_names::kFTL[i]) << i;
        EXPECT_EQ(ftl[i].id, synthetic::key_names::kFTLIds[i]) << i;
        EXPECT_EQ(ftl[i].count, synthetic::key_names::kFTLCounts[i]) << i;
    }
    const auto msp = nandinfo::mspStatsKeys();
    ASSERT_EQ(msp.size(), synthetic::key_names::kMSP.size());
    for (std::size_t i = 0; i < msp.size(); ++i) EXPECT_EQ(msp[i].name(), synthetic::key_names::kMSP[i]) << i;
}

// The default seed's FTL buffer comes from the compiler; it must be what the
// values drawn at run time give, and the generator hands it out only where
// it would have made the same bytes itself.
TEST(SyntheticBuffers, PrecomputedFTLBufferIsTheOneDrawnAtRunTime) {
    const std::span<const std::uint8_t> made = nandinfo::precomputedFTLBuffer(1);
    const std::vector<std::uint8_t> drawn = nandinfo::plausibleFTLBuffer(1);
    // std::equal reads as many bytes from drawn as made holds, so the sizes are settled first with
    // an assertion that stops the test.
    ASSERT_EQ(made.size(), drawn.size());
    EXPECT_TRUE(std::equal(made.begin(), made.end(), drawn.begin()));
    // Seed 1 has a precomputed buffer and seed 2 has none. The empty span is the sign that the
    // bytes must be drawn at run time.
    EXPECT_TRUE(nandinfo::precomputedFTLBuffer(2).empty());

    const std::string whole(made.begin(), made.end());
    EXPECT_EQ(generate(R"({"generate": "ftl"})"), whole);
    EXPECT_EQ(generate(R"({"generate": "ftl", "seed": 1})"), whole);
    // Two sets, a key left out or a counter set: made at run time, from the same values.
    const std::string set = whole.substr(0, whole.size() - 16);
    // A buffer is one key set followed by 16 closing bytes. set is the buffer without those, so
    // two records give the set twice and then the 16 bytes once, not two whole buffers joined.
    EXPECT_EQ(generate(R"({"generate": "ftl", "records": 2})"), set + set + whole.substr(set.size()));
    EXPECT_NE(generate(R"({"generate": "ftl", "omit": ["version"]})"), whole);
    EXPECT_NE(generate(R"({"generate": "ftl", "set": {"hostWrites": 5}})"), whole);
    const std::vector<std::uint8_t> second = nandinfo::plausibleFTLBuffer(2);
    EXPECT_EQ(generate(R"({"generate": "ftl", "seed": 2})"), std::string(second.begin(), second.end()));
}

// The driver answers from the compiler's table without a copy of its own; the
// view holds through copies and moves of the buffer, and bytes a generator
// made (short ones kept inside the string object too) move with it.
TEST(SyntheticBuffers, TheDefaultFTLBufferIsAnsweredFromTheTableItself) {
    synthetic::installSyntheticBufferGenerators();
    const std::span<const std::uint8_t> table = nandinfo::precomputedFTLBuffer(1);
    const auto* tableBytes = reinterpret_cast<const char*>(table.data());
    diag::Result<sim::LazyBytes> lazy =
        sim::prepareBufferDescription(pv::fromJson(R"({"generate": "ftl"})").valueOr(pv::Value()), kAt, nullptr);
    ASSERT_TRUE(lazy) << lazy.status().message();
    // The addresses are compared, not the contents: a copy would hold equal bytes and still fail
    // here.
    EXPECT_EQ(lazy->get().data(), tableBytes);
    EXPECT_EQ(lazy->get().size(), table.size());
    // The copy is taken before the move because *lazy must not be read after it. Both results have
    // to point at the table, which they do not own.
    const sim::LazyBytes copied = *lazy;
    const sim::LazyBytes moved = std::move(*lazy);
    EXPECT_EQ(copied.get().data(), tableBytes);
    EXPECT_EQ(moved.get().data(), tableBytes);

    // A short string usually keeps its characters inside the object, so moving it changes their
    // address, while a long one hands over its heap block. A view remembered from before the move
    // would be stale in the first case, so both lengths are tried.
    for (const std::string& bytes : {std::string("short"), std::string(100, 'x')}) {
        sim::MadeBytes made(bytes);
        sim::MadeBytes copy = made;
        sim::MadeBytes taken = std::move(made);
        // The target starts out as a view of lasting bytes, so the move assignment has to change
        // it from viewing to owning.
        sim::MadeBytes assigned = sim::MadeBytes::lasting("other");
        assigned = std::move(taken);
        EXPECT_EQ(copy.view(), bytes);
        EXPECT_EQ(assigned.view(), bytes);
        // Equal text at different addresses shows that the copy has storage of its own and does
        // not lean on the object that was moved away.
        EXPECT_NE(copy.view().data(), assigned.view().data());
    }
}

TEST(SyntheticBuffers, FTLValuesOfAKeyAtOnceAreItsValuesOneByOne) {
    std::vector<std::uint64_t> values{42};  // whatever was there is replaced
    // The last seed is the largest 64-bit value, where any addition to the seed wraps around. Both
    // ways of drawing must still agree there.
    for (const std::uint64_t seed : {1ull, 7ull, 0xFFFFFFFFFFFFFFFFull}) {
        for (const nandinfo::StatsBufferKey& key : nandinfo::statsBufferKeys()) {
            // One vector serves keys of different counts in turn, so each call has to set its size
            // as well as its contents. A value left over from a longer key would show in the size
            // check.
            nandinfo::plausibleFTLValues(key, seed, values);
            ASSERT_EQ(values.size(), key.count) << key.name();
            for (std::uint32_t i = 0; i < key.count; ++i)
                ASSERT_EQ(values[i], nandinfo::plausibleFTLValue(key, i, seed))
                    << key.name() << " " << i << " " << seed;
        }
    }
}

TEST(SyntheticBuffers, FTLHoldsEveryKeyWithTheSeedsPlausibleValues) {
    const std::string bytes = generate(R"({"generate": "ftl", "seed": 7})");
    const Decoded d = decodeFTL(bytes);
    EXPECT_EQ(d.count, kEveryFTLValue);
    ASSERT_EQ(d.dict.count(), kEveryFTLValue);
    // The keys are looked up by id: 4 is hostWrites and 54 is ECBins. Index 99 is the last of the
    // 100 ECBins values, so a decoder that stopped early would miss it.
    const nandinfo::StatsBufferKey& hostWrites = *nandinfo::findStatsBufferKey(4);
    const nandinfo::StatsBufferKey& ecBins = *nandinfo::findStatsBufferKey(54);
    EXPECT_EQ(d.dict.get("hostWrites"), pv::U64(nandinfo::plausibleFTLValue(hostWrites, 0, 7)));
    EXPECT_EQ(d.dict.get("ECBins_99"), pv::U64(nandinfo::plausibleFTLValue(ecBins, 99, 7)));
    // It ends on the end marker, which the legacy decoder steps over to the exact end.
    tools::ScopedLegacyContext legacy;
    EXPECT_EQ(nandinfo::ASPParseBufferToCxt(legacy.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);

    // The same seed must give the same bytes on every call, another seed other bytes, and a
    // missing seed means 1.
    EXPECT_EQ(generate(R"({"generate": "ftl", "seed": 7})"), bytes);
    EXPECT_NE(generate(R"({"generate": "ftl", "seed": 8})"), bytes);
    EXPECT_EQ(generate(R"({"generate": "ftl"})"), generate(R"({"generate": "ftl", "seed": 1})"));
}

TEST(SyntheticBuffers, FTLRecordsRepeatTheKeySetAndOmitLeavesKeysOut) {
    const std::string once = generate(R"({"generate": "ftl"})");
    const std::string thrice = generate(R"({"generate": "ftl", "records": 3})");
    // The 16 closing bytes are taken off before multiplying and added back once, because they
    // follow the last set and not each of them.
    EXPECT_EQ(thrice.size(), 3 * (once.size() - 16) + 16);
    const Decoded d = decodeFTL(thrice);
    // The parser counts every repeat, 3 * 2164 = 6492 values, but the names are the same in each
    // set, so the dictionary stays at 2164 entries.
    EXPECT_EQ(d.count, 3 * kEveryFTLValue);
    EXPECT_EQ(d.dict.count(), kEveryFTLValue);

    const Decoded omitted = decodeFTL(generate(R"({"generate": "ftl", "omit": ["hostWrites", "ECBins"]})"));
    // hostWrites takes one value away and ECBins all 100 of its values, which leaves 2063. Keys
    // are omitted by their table name, without the index that the dictionary adds, and RCBins must
    // survive.
    EXPECT_EQ(omitted.dict.count(), kEveryFTLValue - 1 - 100);
    EXPECT_FALSE(omitted.dict.contains("hostWrites"));
    EXPECT_FALSE(omitted.dict.contains("ECBins_0"));
    EXPECT_TRUE(omitted.dict.contains("RCBins_0"));
}

TEST(SyntheticBuffers, MSPHoldsEveryKeyAndDiffersBetweenMSPs) {
    const std::string msp0 = generate(R"({"generate": "msp", "msp": 0})");
    const std::string msp1 = generate(R"({"generate": "msp", "msp": 1})");
    const Decoded d = decodeMSP(msp0.data(), msp0.size());
    EXPECT_EQ(d.count, everyMSPValue());
    EXPECT_EQ(d.dict.count(), everyMSPValue());
    EXPECT_TRUE(d.dict.contains("lower_die_temperature15"));
    // The MSP number takes part in drawing the values, so two MSPs with the same default seed
    // differ, while the same number and seed repeat exactly.
    EXPECT_NE(msp0, msp1);
    EXPECT_EQ(generate(R"({"generate": "msp", "msp": 1})"), msp1);
    EXPECT_NE(generate(R"({"generate": "msp", "msp": 1, "seed": 2})"), msp1);
}

TEST(SyntheticBuffers, BadMembersAreNamedWithTheirPath) {
    synthetic::installSyntheticBufferGenerators();
    // The path leads to the member at fault: /omit/1 is the second entry of omit, and a missing
    // member has an empty path because the description as a whole lacks it. 4294967296 is 2^32,
    // the first MSP number that no longer fits. "ECBins_" fails because a key has to be named
    // exactly.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"generate": "ftl", "sead": 1})", R"(/sead: unknown member "sead")"},
        {R"({"generate": "ftl", "seed": "1"})", "/seed: expected an integer, found a string"},
        {R"({"generate": "ftl", "seed": -1})", "/seed: expected a non-negative integer, found -1"},
        {R"({"generate": "ftl", "records": 0})", "/records: expected at least 1"},
        {R"({"generate": "ftl", "records": 1000000})",
         "/records: at most 767 (a generated buffer stays within 16 MiB)"},
        {R"({"generate": "ftl", "omit": ["hostWrites", "ECBins_"]})", R"(/omit/1: unknown FTL key "ECBins_")"},
        {R"({"generate": "ftl", "omit": "hostWrites"})", "/omit: expected an array, found a string"},
        {R"({"generate": "msp"})", R"(: missing member "msp")"},
        {R"({"generate": "msp", "msp": 0, "records": 2})", R"(/records: unknown member "records")"},
        {R"({"generate": "msp", "msp": 4294967296})", "/msp: an MSP number fits in 32 bits"},
    };
    for (const auto& [json, expected] : cases) {
        const diag::Result<std::string> bytes =
            sim::readBufferDescription(pv::fromJson(json).valueOr(pv::Value()), kAt, nullptr);
        EXPECT_FALSE(bytes) << json;
        // The whole message is compared, so the location in front and the path behind it are
        // checked together with the wording.
        EXPECT_EQ(bytes.status().message(), std::string(kAt) + expected) << json;
    }
}

using tooltest::fetch;
using tooltest::Fetched;

TEST(DefaultDevice, ControllerAnswersTheStatisticsAndThreeMSPs) {
    sim::ProfileResult loaded = sim::loadDefaultProfile();
    ASSERT_TRUE(loaded.ok()) << loaded.status().message();
    sim::Device& device = **loaded;
    // The device has to be the current one before the connection is opened, since
    // openASPConnection is given no device and finds it through the platform.
    device.install();
    {
        // The inner scope ends the life of the connection and the fetched buffers before the
        // device is asked for leftover handles. Without it, buffers still held by the test could
        // count as leaks.
        nandinfo::ASPConnection connection{};
        ASSERT_EQ(nandinfo::openASPConnection(&connection), 1);

        const Fetched stats = fetch(connection, nandinfo::ASPGetStatsSelectors(), 0);
        ASSERT_EQ(stats.ok, 1);
        const Decoded ftl = decodeFTL(std::string(reinterpret_cast<const char*>(stats.buffer.get()), stats.size));
        EXPECT_EQ(ftl.count, kEveryFTLValue);
        EXPECT_EQ(ftl.dict.count(), kEveryFTLValue);

        std::vector<std::string> msps;
        // The index passed to fetch selects the MSP. The raw bytes are kept as strings because
        // each buffer is gone after its turn of the loop, and the comparison comes later.
        for (std::uint32_t index = 0; index < 3; ++index) {
            const Fetched msp = fetch(connection, nandinfo::ASPMSPGetStatsSelectors(), index);
            ASSERT_EQ(msp.ok, 1) << index;
            EXPECT_EQ(decodeMSP(msp.buffer.get(), msp.size).dict.count(), everyMSPValue()) << index;
            msps.emplace_back(reinterpret_cast<const char*>(msp.buffer.get()), msp.size);
        }
        EXPECT_NE(msps[0], msps[1]);
        EXPECT_NE(msps[1], msps[2]);
        // The default device has MSPs 0 to 2, so 3 is the first index without an answer. The
        // request has to fail and not return the data of another MSP.
        EXPECT_EQ(fetch(connection, nandinfo::ASPMSPGetStatsSelectors(), 3).ok, 0);
        nandinfo::closeASPConnection(&connection);
    }
    expectNoLeftoverHandles(device);
    // loaded owns the device and is destroyed at the end of the test, so the platform must let go
    // of it first or later tests would find a dangling pointer.
    platform::setCurrent(nullptr);
}

}  // namespace
