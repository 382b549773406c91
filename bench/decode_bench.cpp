// What decoding a counter buffer costs: the FTL and MSP decoders into a parser
// context and then a dictionary, and the legacy decoder into its context and
// then createNANDInfoDictionary, each beside a baseline that walks the same
// buffer and writes plain (name, value) records (baseline_walk.hpp), timed
// alternately with it as well as on its own. The argument is how many times
// the whole key set is in the buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "baseline_walk.hpp"
#include "bench_support.hpp"
#include "case_table.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace {

std::size_t decodeFTL(const std::vector<std::uint8_t>& buffer) {
    tools::ScopedGenericContext cxt;
    const std::uint32_t count =
        nandinfo::ASPFTLParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    pv::Value dict = nandinfo::CreateDictFromCxt(cxt.get(), {}, count);
    benchmark::DoNotOptimize(dict);
    return count;
}

// The health gathering's way: the buffer straight into the dictionary.
std::size_t decodeFTLToDict(const std::vector<std::uint8_t>& buffer) {
    std::uint32_t count = 0;
    pv::Value dict = nandinfo::ASPFTLParseBufferToDict(buffer.data(), static_cast<std::uint32_t>(buffer.size()), count);
    benchmark::DoNotOptimize(dict);
    return count;
}

std::size_t decodeMSP(const std::vector<std::uint8_t>& buffer) {
    tools::ScopedGenericContext cxt;
    const std::uint32_t count =
        nandinfo::ASPMSPParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    pv::Value dict = nandinfo::CreateDictFromCxt(cxt.get(), {}, count);
    benchmark::DoNotOptimize(dict);
    return count;
}

// The legacy decoder says only whether it decoded: the entries of its
// dictionary stand for that, and the values it handled are those the FTL
// decoder finds in the same buffer.
std::size_t decodeLegacy(const std::vector<std::uint8_t>& buffer) {
    tools::ScopedLegacyContext cxt;
    if (nandinfo::ASPParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size())) != 1)
        return 0;
    pv::Value dict = nandinfo::createNANDInfoDictionary(*cxt.get(), false);
    benchmark::DoNotOptimize(dict);
    return dict.count();
}

template <auto Walk> void walkInto(const std::vector<std::uint8_t>& buffer, std::vector<bench::NamedValue>& out) {
    std::size_t n = Walk(buffer, out);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

// Times `decode` alternately with the walk that stands for it, which must
// handle the same `values` values.
template <auto Walk, typename Decode> void timeAgainstWalk(benchmark::State& state,
                                                           const std::vector<std::uint8_t>& buffer, std::size_t values,
                                                           Decode&& decode) {
    std::vector<bench::NamedValue> out(values);
    if (!bench::sameWork(state, Walk(buffer, out), values)) return;
    bench::timePaired(state, values, decode, [&] { walkInto<Walk>(buffer, out); });
}

// A decoder that returns the values it handled, against its walk.
template <auto Decode, auto Walk>
void runDecode(benchmark::State& state, const std::vector<std::uint8_t>& buffer, std::size_t values) {
    if (!bench::sameWork(state, Decode(buffer), values)) return;
    timeAgainstWalk<Walk>(state, buffer, values, [&] {
        std::size_t count = Decode(buffer);
        benchmark::DoNotOptimize(count);
    });
}

template <auto Walk>
void runWalk(benchmark::State& state, const std::vector<std::uint8_t>& buffer, std::size_t values) {
    std::vector<bench::NamedValue> out(values);
    const std::size_t written = Walk(buffer, out);
    if (!bench::sameWork(state, written, values)) return;
    bench::timeFastest(state, written, [&] { walkInto<Walk>(buffer, out); });
}

// Each walk is checked against the count of the decoder it stands for.
void ftl_decode(benchmark::State& state) {
    const auto buffer = bench::ftlBuffer(state.range(0));
    runDecode<decodeFTL, bench::walkFTLBuffer>(state, buffer, bench::ftlValueCount(buffer));
}
void ftl_dict_decode(benchmark::State& state) {
    const auto buffer = bench::ftlBuffer(state.range(0));
    runDecode<decodeFTLToDict, bench::walkFTLBuffer>(state, buffer, bench::ftlValueCount(buffer));
}
void ftl_baseline(benchmark::State& state) {
    const auto buffer = bench::ftlBuffer(state.range(0));
    runWalk<bench::walkFTLBuffer>(state, buffer, decodeFTL(buffer));
}
void legacy_decode(benchmark::State& state) {
    const auto buffer = bench::ftlBuffer(state.range(0));
    if (decodeLegacy(buffer) == 0) {
        state.SkipWithError("the legacy decoder refused the buffer");
        return;
    }
    timeAgainstWalk<bench::walkFTLBuffer>(state, buffer, decodeFTL(buffer), [&] {
        std::size_t entries = decodeLegacy(buffer);
        benchmark::DoNotOptimize(entries);
    });
}
void legacy_baseline(benchmark::State& state) {
    const auto buffer = bench::ftlBuffer(state.range(0));
    runWalk<bench::walkFTLBuffer>(state, buffer, decodeFTL(buffer));
}
void msp_decode(benchmark::State& state) {
    const auto buffer = bench::mspBuffer(state.range(0));
    runDecode<decodeMSP, bench::walkMSPBuffer>(state, buffer, bench::mspValueCount(buffer));
}
void msp_baseline(benchmark::State& state) {
    const auto buffer = bench::mspBuffer(state.range(0));
    runWalk<bench::walkMSPBuffer>(state, buffer, decodeMSP(buffer));
}

void scaled(benchmark::internal::Benchmark* b) {
    for (const long factor : bench::kScaleFactors) b->Arg(factor);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ftl_decode)->Apply(scaled);
BENCHMARK(ftl_dict_decode)->Apply(scaled);
BENCHMARK(ftl_baseline)->Apply(scaled);
BENCHMARK(msp_decode)->Apply(scaled);
BENCHMARK(msp_baseline)->Apply(scaled);
BENCHMARK(legacy_decode)->Apply(scaled);
BENCHMARK(legacy_baseline)->Apply(scaled);

}  // namespace
