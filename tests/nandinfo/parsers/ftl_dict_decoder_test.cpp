// The FTL decoder straight into a dictionary must be indistinguishable from
// the context path (ASPFTLParseBufferToCxt, then CreateDictFromCxt): the same
// keys in the same order, values and number types, count and message.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "pv/json.hpp"

namespace nandinfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    pv::Value dict;
    std::uint32_t count = 0;
    std::optional<std::string> message;
};

Decoded throughContext(const Bytes& b) {
    DeferredAPIErrorMessage deferral;
    test::ScopedGenericContext cxt;
    Decoded out;
    out.count = ASPFTLParseBufferToCxt(&cxt, b.data(), static_cast<std::uint32_t>(b.size()));
    out.dict = CreateDictFromCxt(&cxt);
    out.message = deferral.message();
    return out;
}

using detail::FTLDictKeySource;

// Both ways of taking the keys, and the exported decoder (whichever it takes).
constexpr std::optional<FTLDictKeySource> kSources[] = {FTLDictKeySource::madeOnTheSpot, FTLDictKeySource::table,
                                                        std::nullopt};

Decoded straight(const Bytes& b, std::optional<FTLDictKeySource> source) {
    DeferredAPIErrorMessage deferral;
    Decoded out;
    const auto size = static_cast<std::uint32_t>(b.size());
    out.dict = source ? detail::parseFTLBufferToDict(b.data(), size, out.count, *source)
                      : ASPFTLParseBufferToDict(b.data(), size, out.count);
    out.message = deferral.message();
    return out;
}

std::vector<std::uint64_t> run(std::size_t n, std::uint64_t first) {
    std::vector<std::uint64_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = first + i * 3;
    return v;
}

const StatsBufferKey& firstRun() {
    for (const StatsBufferKey& k : statsBufferKeys())
        if (k.isRun()) return k;
    return statsBufferKeys().front();
}

TEST(FTLDictDecoder, GivesWhatTheContextPathGives) {
    const StatsBufferKey& r = firstRun();
    const std::uint32_t k = r.count;
    auto build = [](auto&&... steps) {
        Bytes b;
        (steps(b), ...);
        return b;
    };
    auto record = [](std::uint32_t id, std::vector<std::uint64_t> e) {
        return [id, e](Bytes& b) { appendCounterRecord(b, id, e); };
    };
    auto header = [](std::uint32_t id, std::uint32_t n) {
        return [id, n](Bytes& b) { appendCounterHeader(b, id, n); };
    };
    auto end = [](Bytes& b) { appendCounterEndMarker(b); };
    auto every = [](Bytes& b) {
        appendEveryFTLKey(b, [](const StatsBufferKey& key, std::uint32_t i) { return key.id * 1000ull + i; });
    };

    const struct {
        const char* label;
        Bytes buffer;
    } cases[] = {
        {"every key", build(every, end)},
        {"every key twice", build(every, every, end)},
        {"repeated single counter", build(record(4, {1}), record(1, {2}), record(4, {3}), end)},
        {"repeated run", build(record(r.id, run(k, 10)), record(1, {5}), record(r.id, run(k, 500)))},
        {"short run", build(record(r.id, run(k - 1, 7)), end)},
        {"long run", build(record(r.id, run(k + 5, 7)), end)},
        {"one-element run", build(record(r.id, {42}), record(r.id, run(k, 1)))},
        {"one-element run after a full one", build(record(r.id, run(k, 1)), record(r.id, {42}))},
        {"unknown keys", build(record(700, {1, 2}), record(0x30000000, {3}), record(2, {4}))},
        {"key past the last ordinary one ends", build(record(2, {4}), record(0x30000001, {5}), record(3, {6}))},
        {"truncated record", build(record(2, {4}), header(r.id, k))},
        {"empty headers", build(header(4, 0), header(0xFFFF, 0), record(1, {9}))},
        {"largest values", build(record(4, {~0ull}), record(r.id, std::vector<std::uint64_t>(k, ~0ull)))},
        {"nothing", Bytes{}},
        {"less than a word", Bytes{1, 2, 3}},
    };
    // Names of single counters, of a run's elements (first, last, past the
    // last stored, written with a leading zero), a one-element run's prefix,
    // and names no buffer gives.
    const std::string p(r.prefix());
    const std::vector<std::string> names{std::string(findStatsBufferKey(4)->name()),
                                         std::string(findStatsBufferKey(2)->name()),
                                         p + "0",
                                         p + "1",
                                         p + std::to_string(k - 2),
                                         p + std::to_string(k - 1),
                                         p + std::to_string(k),
                                         p + "01",
                                         p,
                                         std::string(r.name()),
                                         "noSuchCounter"};
    const std::vector<std::string_view> nameViews(names.begin(), names.end());
    std::size_t withMessage = 0;
    for (const auto& c : cases) {
        const Decoded a = throughContext(c.buffer);
        withMessage += a.message ? 1 : 0;
        const auto size = static_cast<std::uint32_t>(c.buffer.size());
        {
            // Checked without decoding: the same count and message.
            DeferredAPIErrorMessage deferral;
            EXPECT_EQ(detail::checkFTLBuffer(c.buffer.data(), size), a.count) << c.label;
            EXPECT_EQ(deferral.message(), a.message) << c.label;
        }
        {
            // A few counters read straight from the buffer are the dictionary's.
            DeferredAPIErrorMessage deferral;
            const pv::Value some = detail::readFTLCounters(c.buffer.data(), size, nameViews);
            std::size_t present = 0;
            for (const std::string& name : names) {
                EXPECT_EQ(some.get(name), a.dict.get(name)) << c.label << ", " << name;
                present += a.dict.contains(name) ? 1 : 0;
            }
            EXPECT_EQ(some.count(), present) << c.label;
            EXPECT_EQ(deferral.message(), std::nullopt) << c.label;
            // Decoded later, without its run messages again.
            std::uint32_t count = 0;
            const pv::Value later = detail::decodeCheckedFTLBuffer(c.buffer.data(), size, count);
            EXPECT_EQ(count, a.count) << c.label;
            EXPECT_EQ(pv::toJson(later, {pv::JsonForm::typed}), pv::toJson(a.dict, {pv::JsonForm::typed})) << c.label;
            EXPECT_EQ(deferral.message(), std::nullopt) << c.label;
        }
        for (const auto source : kSources) {
            const Decoded b = straight(c.buffer, source);
            const int way = source ? static_cast<int>(*source) : -1;
            EXPECT_EQ(b.count, a.count) << c.label << ", keys " << way;
            EXPECT_EQ(b.message, a.message) << c.label << ", keys " << way;
            // Typed JSON shows order, keys, values and number types at once.
            EXPECT_EQ(pv::toJson(b.dict, {pv::JsonForm::typed}), pv::toJson(a.dict, {pv::JsonForm::typed}))
                << c.label << ", keys " << way;
            EXPECT_EQ(b.dict.count(), a.dict.count()) << c.label << ", keys " << way;
        }
    }
    EXPECT_GE(withMessage, 2u);  // the short and the long run say so
}

TEST(FTLDictDecoder, NullBufferDecodesNothing) {
    std::uint32_t count = 7;
    const pv::Value d = ASPFTLParseBufferToDict(nullptr, 64, count);
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(d.isDictionary());
    EXPECT_EQ(d.count(), 0u);
}

TEST(FTLDictDecoder, EveryGeneratedKeyIsInline) {
    // The longest key a decoder makes is a run's prefix with its last index;
    // each fits inside a key, so building the dictionary allocates no key.
    Bytes b;
    appendEveryFTLKey(b, [](const StatsBufferKey&, std::uint32_t i) { return i; });
    for (const auto source : kSources) {
        const Decoded d = straight(b, source);
        ASSERT_GT(d.dict.count(), 0u);
        for (const auto& [key, value] : d.dict.entries()) EXPECT_TRUE(key.isInline()) << key;
    }
}

}  // namespace
}  // namespace nandinfo
