// Every table the decoders and queries look keys up in, each looked up at its
// first entry and at its last: a direct index or a hash takes the same time
// for both, where a scan would take time in proportion to the position.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.hpp"
#include "nandinfo/analytics/event_fields.hpp"
#include "nandinfo/health/key_map.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/whitelists.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace {

enum class Position { First, Last };

constexpr std::size_t kLookupsPerIteration = 64;

template <typename Range> auto at(const Range& range, Position p) {
    return p == Position::First ? range.front() : range.back();
}

// `lookup(key)` must answer found (true) for the key, or the run measures a miss.
template <typename Key, typename Lookup> void lookupRun(benchmark::State& state, Key key, const Lookup& lookup) {
    if (!lookup(key)) {
        state.SkipWithError("the table's own entry was not found");
        return;
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < kLookupsPerIteration; ++i) {
            benchmark::DoNotOptimize(key);  // looked up anew every time
            benchmark::DoNotOptimize(lookup(key));
        }
    }
    bench::setItems(state, kLookupsPerIteration);
}

void lookup_ftl_key(benchmark::State& state, Position p) {
    lookupRun(state, at(nandinfo::statsBufferKeys(), p).id,
              [](std::uint32_t id) { return nandinfo::findStatsBufferKey(id) != nullptr; });
}

void lookup_msp_key(benchmark::State& state, Position p) {
    lookupRun(state, at(nandinfo::mspStatsKeys(), p).id,
              [](std::uint32_t id) { return nandinfo::findMSPStatsKey(id) != nullptr; });
}

void lookup_whitelist(benchmark::State& state, Position p) {
    lookupRun(state, at(nandinfo::whitelistEntries(nandinfo::Whitelist::RawNANDFTLCounters), p).key(),
              [](std::string_view key) {
                  return nandinfo::whitelistDigits(nandinfo::Whitelist::RawNANDFTLCounters, key) >= 0;
              });
}

void lookup_key_map(benchmark::State& state, Position p) {
    lookupRun(state, at(nandinfo::keyMap(), p).name(),
              [](std::string_view name) { return nandinfo::findKeyMapRow(name) != nullptr; });
}

void lookup_event_fields(benchmark::State& state, Position p) {
    // The longest list.
    constexpr nandinfo::KavixEvent kEvent = nandinfo::KavixEvent::FTLHistograms;
    const nandinfo::KavixEventFieldList* list = nandinfo::kavixEventFieldList(kEvent);
    if (!list || list->fields.empty()) {
        state.SkipWithError("no field list");
        return;
    }
    lookupRun(state, at(list->fields, p),
              [](std::string_view field) { return nandinfo::kavixEventHasField(kEvent, field); });
}

// A view's field is read from the legacy NAND info dictionary by its key.
void lookup_view_field(benchmark::State& state, Position p) {
    const auto buffer = bench::ftlBuffer(1);
    tools::ScopedLegacyContext cxt;
    nandinfo::ASPParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    const pv::Value info = nandinfo::createNANDInfoDictionary(*cxt.get(), false);
    if (info.count() == 0) {
        state.SkipWithError("no legacy NAND info dictionary");
        return;
    }
    const std::string key = at(info.entries(), p).first.str();
    lookupRun(state, std::string_view(key), [&info](std::string_view k) { return static_cast<bool>(info.get(k)); });
}

BENCHMARK_CAPTURE(lookup_ftl_key, first, Position::First);
BENCHMARK_CAPTURE(lookup_ftl_key, last, Position::Last);
BENCHMARK_CAPTURE(lookup_msp_key, first, Position::First);
BENCHMARK_CAPTURE(lookup_msp_key, last, Position::Last);
BENCHMARK_CAPTURE(lookup_whitelist, first, Position::First);
BENCHMARK_CAPTURE(lookup_whitelist, last, Position::Last);
BENCHMARK_CAPTURE(lookup_key_map, first, Position::First);
BENCHMARK_CAPTURE(lookup_key_map, last, Position::Last);
BENCHMARK_CAPTURE(lookup_event_fields, first, Position::First);
BENCHMARK_CAPTURE(lookup_event_fields, last, Position::Last);
BENCHMARK_CAPTURE(lookup_view_field, first, Position::First);
BENCHMARK_CAPTURE(lookup_view_field, last, Position::Last);

}  // namespace
