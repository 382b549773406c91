// The library's queries on the simulated default device: CopyNANDInfo (a fresh
// load of the statistics buffer through the controller, decoded by the legacy
// decoder, on buffers of 1, 10 and 100 key sets) and CopyWhitelistedNANDFTLInfo
// (the cached FTL counters with freshly derived fields, whitelisted and rounded).
#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "case_table.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/whitelisted.hpp"

namespace {

void copy_nand_info(benchmark::State& state) {
    const std::size_t values = bench::ftlValueCount(bench::ftlBuffer(state.range(0)));
    const auto device = bench::installDefaultDevice(state, state.range(0));
    if (!device) return;
    if (nandinfo::CopyNANDInfo().contains(nandinfo::kNANDInfoErrorKey)) {
        state.SkipWithError("CopyNANDInfo could not load the statistics buffer");
    } else {
        // Timed as legacy_decode, its baseline, is.
        bench::timeFastest(state, values, [] {
            pv::Value info = nandinfo::CopyNANDInfo();
            benchmark::DoNotOptimize(info);
        });
    }
    bench::uninstallDevice();
}

void copy_whitelisted_ftl(benchmark::State& state) {
    const auto device = bench::installDefaultDevice(state);
    if (!device) return;
    // The first call fills the process's FTL counter cache, as it does for a
    // long-lived caller; it is not timed.
    const std::size_t entries = nandinfo::CopyWhitelistedNANDFTLInfo(1).count();
    // More than the error message entry alone.
    if (entries <= 1) {
        state.SkipWithError("CopyWhitelistedNANDFTLInfo found no FTL counters");
    } else {
        for (auto _ : state) {
            pv::Value info = nandinfo::CopyWhitelistedNANDFTLInfo(1);
            benchmark::DoNotOptimize(info);
        }
        bench::setItems(state, entries);
    }
    bench::uninstallDevice();
}

BENCHMARK(copy_nand_info)->Apply([](benchmark::internal::Benchmark* b) {
    for (const long factor : bench::kScaleFactors) b->Arg(factor);
    b->Unit(benchmark::kMicrosecond);
});
BENCHMARK(copy_whitelisted_ftl)->Unit(benchmark::kMicrosecond);

}  // namespace
