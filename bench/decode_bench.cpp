// What decoding a counter buffer costs: the FTL and MSP decoders into a parser
// context and then a dictionary, each beside a baseline that walks the same
// buffer and writes plain (name, value) records (baseline_walk.hpp). The
// argument is how many times the whole key set is in the buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "baseline_walk.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/encoders/msp_buffer_encoder.hpp"
#include "nandinfo/encoders/plausible_values.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/msp_parser.hpp"
#include "ratio_table.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace {

constexpr std::uint64_t kSeed = 1;

std::vector<std::uint8_t> ftlBuffer(std::int64_t sets) {
    std::vector<std::uint8_t> out;
    for (std::int64_t s = 0; s < sets; ++s) {
        nandinfo::appendEveryFTLKey(out, [](const nandinfo::StatsBufferKey& key, std::uint32_t index) {
            return nandinfo::plausibleFTLValue(key, index, kSeed);
        });
    }
    nandinfo::appendCounterEndMarker(out);
    return out;
}

std::vector<std::uint8_t> mspBuffer(std::int64_t sets) {
    std::vector<std::uint8_t> out;
    for (std::int64_t s = 0; s < sets; ++s) {
        nandinfo::appendEveryMSPKey(out, [](const nandinfo::MSPStatsKey& key, std::uint32_t index) {
            return nandinfo::plausibleMSPValue(key, index, kSeed);
        });
    }
    nandinfo::appendMSPEndMarker(out);
    return out;
}

std::uint32_t decodeFTL(const std::vector<std::uint8_t>& buffer) {
    tools::ScopedGenericContext cxt;
    const std::uint32_t count =
        nandinfo::ASPFTLParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    pv::Value dict = nandinfo::CreateDictFromCxt(cxt.get());
    benchmark::DoNotOptimize(dict);
    return count;
}

std::uint32_t decodeMSP(const std::vector<std::uint8_t>& buffer) {
    tools::ScopedGenericContext cxt;
    const std::uint32_t count =
        nandinfo::ASPMSPParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    pv::Value dict = nandinfo::CreateDictFromCxt(cxt.get());
    benchmark::DoNotOptimize(dict);
    return count;
}

// Both sides of a comparison must handle the same values, or the ratio means nothing.
bool sameWork(benchmark::State& state, std::size_t decoded, std::size_t walked) {
    if (decoded != 0 && decoded == walked) return true;
    state.SkipWithError(("the decoder handled " + std::to_string(decoded) + " values, the baseline " +
                         std::to_string(walked))
                            .c_str());
    return false;
}

void finish(benchmark::State& state, std::size_t values) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values));
    state.counters[bench::kValuesCounter] = static_cast<double>(values);
}

template <auto Decode, auto Walk>
void runDecode(benchmark::State& state, const std::vector<std::uint8_t>& buffer) {
    std::vector<bench::NamedValue> scratch(buffer.size());
    if (!sameWork(state, Decode(buffer), Walk(buffer, scratch))) return;
    std::uint32_t count = 0;
    for (auto _ : state) {
        count = Decode(buffer);
        benchmark::DoNotOptimize(count);
    }
    finish(state, count);
}

template <auto Decode, auto Walk>
void runBaseline(benchmark::State& state, const std::vector<std::uint8_t>& buffer) {
    std::vector<bench::NamedValue> scratch(buffer.size());
    const std::size_t expected = Walk(buffer, scratch);
    if (!sameWork(state, Decode(buffer), expected)) return;
    std::vector<bench::NamedValue> out(expected);
    std::size_t written = 0;
    for (auto _ : state) {
        written = Walk(buffer, out);
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    finish(state, written);
}

void ftl_decode(benchmark::State& state) {
    runDecode<decodeFTL, bench::walkFTLBuffer>(state, ftlBuffer(state.range(0)));
}
void ftl_baseline(benchmark::State& state) {
    runBaseline<decodeFTL, bench::walkFTLBuffer>(state, ftlBuffer(state.range(0)));
}
void msp_decode(benchmark::State& state) {
    runDecode<decodeMSP, bench::walkMSPBuffer>(state, mspBuffer(state.range(0)));
}
void msp_baseline(benchmark::State& state) {
    runBaseline<decodeMSP, bench::walkMSPBuffer>(state, mspBuffer(state.range(0)));
}

BENCHMARK(ftl_decode)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(ftl_baseline)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(msp_decode)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(msp_baseline)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    const bool ok = table.print(stdout);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
