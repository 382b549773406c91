// What the periodic collection costs end to end: CopyNANDInfoWithOptions(1)
// on an analytics day of the default device (FTL, MSP and storage-statistics
// events, then the 36 legacy views, every payload built at once and appended
// to the simulated service's events file), and the one part of it that is
// pure data handling, parsing the view document. The values counted are
// events sent and document fields.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "nandinfo/analytics/options.hpp"
#include "nandinfo/analytics/view_document.hpp"
#include "platform/sim/profile.hpp"
#include "pv/json.hpp"
#include "ratio_table.hpp"
#include "tools/common/synthetic_buffers.hpp"

namespace {

// The default device's boot identifier begins with 7 and its clock stands on
// day 20807: an analytics day.
constexpr double kAnalyticsDayNoon = 20807 * 86400.0 + 12 * 3600;
// Two FTL events, one per MSP of the default device, the storage statistics, the views.
constexpr std::size_t kEventsSent = 2 + 3 + 1 + nandinfo::kKavixViewCount;

std::size_t documentFields(const pv::Value& document) {
    std::size_t fields = 0;
    for (const auto& [view, map] : document.entries()) fields += map.count();
    return fields;
}

void view_document_parse(benchmark::State& state) {
    std::size_t fields = 0;
    for (auto _ : state) {
        const pv::JsonReadResult parsed = pv::fromJson(nandinfo::kKavixRefJson);
        fields = documentFields(parsed.value);
        benchmark::DoNotOptimize(fields);
    }
    if (fields == 0) state.SkipWithError("the view document did not parse");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields));
    state.counters[bench::kValuesCounter] = static_cast<double>(fields);
}

void collect_options_1(benchmark::State& state) {
    tools::installSyntheticBufferGenerators();
    sim::ProfileResult loaded = sim::loadDefaultProfile();
    if (!loaded.ok()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    sim::Device& device = *loaded.device;
    device.setNow(kAnalyticsDayNoon);
    device.logs().record = false;  // a long run would keep every line
    device.install();
    const std::filesystem::path events = std::filesystem::path(device.stateDir()) / "analytics" / "events.jsonl";

    // The process keeps the FTL counters after the first call, as a long-lived
    // caller does; that first call is not timed.
    if (!nandinfo::CopyNANDInfoWithOptions(1)) state.SkipWithError("no KX dictionary on an analytics day");
    for (auto _ : state) {
        pv::Value result = nandinfo::CopyNANDInfoWithOptions(1);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove(events, ec);  // the simulated service's file would grow without end
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEventsSent));
    state.counters[bench::kValuesCounter] = static_cast<double>(kEventsSent);
    platform::setCurrent(nullptr);
}

BENCHMARK(view_document_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(collect_options_1)->Unit(benchmark::kMillisecond);

}  // namespace
