// What the whitelisted queries' own work costs: roundSig over the whitelisted
// FTL counters of the default buffer, and CreateFilteredDict_SigDig of its
// whole counter dictionary on the 1110-key FTL whitelist, each beside the
// least work that gives the same kind of result.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "nandinfo/health/round_sig.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace {

constexpr std::int32_t kRound = 1;

// Parses the buffer into a context and turns that into a dictionary. The benchmarks call it before
// their timed loops, so none of this work is measured.
pv::Value ftlCounters() {
    const auto buffer = bench::ftlBuffer(1);
    tools::ScopedGenericContext cxt;
    nandinfo::ASPFTLParseBufferToCxt(cxt.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    return nandinfo::CreateDictFromCxt(cxt.get());
}

// Two parallel arrays: digits[i] belongs to values[i]. The timed loops then walk plain numbers,
// with no dictionary or whitelist lookup in between.
struct Rounding {
    std::vector<std::uint64_t> values;
    std::vector<std::uint64_t> digits;
};

// Every whitelisted counter's value with its whitelist's digit count.
Rounding whitelistedValues() {
    Rounding r;
    const pv::Value counters = ftlCounters();
    for (const auto& [key, value] : counters.entries()) {
        const int digits = nandinfo::whitelistDigits(nandinfo::Whitelist::RawNANDFTLCounters, key);
        // A negative count means that the key is not on the whitelist; a count of 0 is still an
        // entry and is kept.
        if (digits < 0) continue;
        r.values.push_back(value.asU64());
        r.digits.push_back(static_cast<std::uint64_t>(digits));
    }
    return r;
}

void round_sig(benchmark::State& state) {
    const Rounding r = whitelistedValues();
    if (r.values.empty()) {
        state.SkipWithError("no counter of the buffer is whitelisted");
        return;
    }
    std::vector<std::uint64_t> out(r.values.size());
    for (auto _ : state) {
        // The results go to a buffer allocated beforehand, and the two calls below make the
        // compiler carry out the stores in every iteration.
        for (std::size_t i = 0; i < r.values.size(); ++i) out[i] = nandinfo::roundSig(r.values[i], r.digits[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::setItems(state, r.values.size());
}

// Cuts the digits off without rounding. The powers of ten are worked out before the clock starts,
// so only a division and a multiplication per value are timed.
void truncate_baseline(benchmark::State& state) {
    const Rounding r = whitelistedValues();
    if (r.values.empty()) {
        state.SkipWithError("no counter of the buffer is whitelisted");
        return;
    }
    std::vector<std::uint64_t> scale(r.values.size());
    for (std::size_t i = 0; i < r.values.size(); ++i) {
        const unsigned have = nandinfo::decimalDigits(r.values[i]);
        // With 2 digits wanted, 123456 has 6, so the scale is 10^4 and the loop yields 12 * 10000
        // = 120000. A value with no digits to spare gets 1 and stays as it is; the comparison also
        // keeps the unsigned subtraction from wrapping.
        scale[i] = have > r.digits[i] ? nandinfo::kPowersOfTen[have - r.digits[i]] : 1;
    }
    std::vector<std::uint64_t> out(r.values.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < r.values.size(); ++i) out[i] = r.values[i] / scale[i] * scale[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::setItems(state, r.values.size());
}

void filtered_dict(benchmark::State& state) {
    const pv::Value source = ftlCounters();
    if (nandinfo::CreateFilteredDict_SigDig(source, nandinfo::Whitelist::RawNANDFTLCounters, kRound).count() == 0) {
        state.SkipWithError("no counter of the buffer is whitelisted");
        return;
    }
    for (auto _ : state) {
        pv::Value filtered =
            nandinfo::CreateFilteredDict_SigDig(source, nandinfo::Whitelist::RawNANDFTLCounters, kRound);
        benchmark::DoNotOptimize(filtered);
    }
    // Counts the source's entries, not those that passed the filter. The baseline reports the same
    // number, so the times per item of the two can be compared.
    bench::setItems(state, source.count());
}

void filtered_dict_baseline(benchmark::State& state) {
    const pv::Value source = ftlCounters();
    const pv::Value expected =
        nandinfo::CreateFilteredDict_SigDig(source, nandinfo::Whitelist::RawNANDFTLCounters, kRound);
    // The filter's result is computed once and copied out, leaving the timed loop with nothing but
    // building a dictionary of the same entries.
    const std::vector<pv::Entry> entries(expected.entries().begin(), expected.entries().end());
    if (entries.empty()) {
        state.SkipWithError("no counter of the buffer is whitelisted");
        return;
    }
    for (auto _ : state) {
        // A new dictionary in every iteration, since filling an existing one would only overwrite
        // its keys.
        pv::Value built = pv::Dictionary();
        for (const auto& [key, value] : entries) built.set(key, value);
        benchmark::DoNotOptimize(built);
    }
    bench::setItems(state, source.count());
}

BENCHMARK(round_sig)->Unit(benchmark::kMicrosecond);
BENCHMARK(truncate_baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(filtered_dict)->Unit(benchmark::kMicrosecond);
BENCHMARK(filtered_dict_baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
