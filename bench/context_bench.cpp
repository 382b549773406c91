// What making a dictionary of a filled parser context costs alone
// (CreateDictFromCxt), beside walking the context's lists into a plain array.
#include <benchmark/benchmark.h>

#include <vector>

#include "baseline_walk.hpp"
#include "bench_support.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "tools/nandinfo/parser_contexts.hpp"

namespace {

// The context of the default statistics buffer, filled once for the whole run.
class FilledContext {
public:
    FilledContext() {
        const auto buffer = bench::ftlBuffer(1);
        pairs_ = nandinfo::ASPFTLParseBufferToCxt(cxt_.get(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    }
    const nandinfo::GenericParserContext* get() const noexcept { return cxt_.get(); }
    std::size_t pairs() const noexcept { return pairs_; }

private:
    tools::ScopedGenericContext cxt_;
    std::size_t pairs_ = 0;
};

void walk(const FilledContext& cxt, std::vector<bench::NamedValue>& out) {
    std::size_t written = bench::walkContext(*cxt.get(), out);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

void dict_from_cxt(benchmark::State& state) {
    const FilledContext cxt;
    std::vector<bench::NamedValue> out(cxt.pairs());
    if (!bench::sameWork(state, nandinfo::CreateDictFromCxt(cxt.get()).count(), cxt.pairs()) ||
        !bench::sameWork(state, bench::walkContext(*cxt.get(), out), cxt.pairs())) {
        return;
    }
    // Timed alternately with the walk of cxt_walk.
    bench::timePaired(
        state, cxt.pairs(),
        [&] {
            // As the decoders call it: sized by the count the parser returned.
            pv::Value dict = nandinfo::CreateDictFromCxt(cxt.get(), {}, cxt.pairs());
            benchmark::DoNotOptimize(dict);
        },
        [&] { walk(cxt, out); });
}

void cxt_walk(benchmark::State& state) {
    const FilledContext cxt;
    std::vector<bench::NamedValue> out(cxt.pairs());
    if (!bench::sameWork(state, bench::walkContext(*cxt.get(), out), cxt.pairs())) return;
    bench::timeFastest(state, cxt.pairs(), [&] { walk(cxt, out); });
}

BENCHMARK(dict_from_cxt)->Unit(benchmark::kMicrosecond);
BENCHMARK(cxt_walk)->Unit(benchmark::kMicrosecond);

}  // namespace
