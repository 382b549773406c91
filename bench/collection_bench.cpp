// What the periodic collection costs end to end: CopyNANDInfoWithOptions(1)
// on an analytics day of the default device (FTL, MSP and storage-statistics
// events, then the 36 legacy views, every payload built at once, and the
// run's lines appended to the simulated service's events file as one batch),
// beside the bare writing of the same event lines; and the one part of it that is pure data handling,
// parsing the view document, beside the JSON library's own parse.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.hpp"
#include "nandinfo/analytics/options.hpp"
#include "nandinfo/analytics/view_document.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "platform/sim/unique_fd.hpp"
#include "pv/json.hpp"

namespace {

std::size_t documentFields(const pv::Value& document) {
    std::size_t fields = 0;
    for (const auto& [view, map] : document.entries()) fields += map.count();
    return fields;
}

void view_document_parse(benchmark::State& state) {
    const std::size_t fields = documentFields(pv::fromJson(nandinfo::kKavixRefJson).valueOr(pv::Value()));
    if (fields == 0) {
        state.SkipWithError("the view document did not parse");
        return;
    }
    for (auto _ : state) {
        diag::Result<pv::Value> parsed = pv::fromJson(nandinfo::kKavixRefJson);
        benchmark::DoNotOptimize(parsed);
    }
    bench::setItems(state, fields);
}

void view_document_baseline(benchmark::State& state) {
    const std::size_t fields = documentFields(pv::fromJson(nandinfo::kKavixRefJson).valueOr(pv::Value()));
    if (fields == 0) {
        state.SkipWithError("the view document did not parse");
        return;
    }
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(nandinfo::kKavixRefJson, nullptr, false);
        benchmark::DoNotOptimize(parsed);
    }
    bench::setItems(state, fields);
}

std::filesystem::path eventsFile(const sim::Device& device) {
    return std::filesystem::path(device.stateDir()) / "analytics" / "events.jsonl";
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line + '\n');
    return lines;
}

// The events that one collection sends, read from the events file it wrote
// when the run ended; the file is removed after.
std::vector<std::string> collectOnce(sim::Device& device) {
    if (!nandinfo::CopyNANDInfoWithOptions(nandinfo::kNANDInfoOptionLogFTLToKavix)) return {};
    device.analytics().flush();
    std::vector<std::string> lines = readLines(eventsFile(device));
    std::error_code ec;
    std::filesystem::remove(eventsFile(device), ec);
    return lines;
}

void collect_options_1(benchmark::State& state) {
    const auto device = bench::installDefaultDevice(state);
    if (!device) return;
    // The process keeps the FTL counters after the first call, as a long-lived
    // caller does; that first call is not timed.
    const std::size_t events = collectOnce(*device).size();
    if (events == 0) {
        state.SkipWithError("no event sent on an analytics day");
    } else {
        for (auto _ : state) {
            pv::Value result = nandinfo::CopyNANDInfoWithOptions(nandinfo::kNANDInfoOptionLogFTLToKavix);
            benchmark::DoNotOptimize(result);
            device->analytics().flush();  // as the tools do when a run ends
            state.PauseTiming();
            std::error_code ec;
            std::filesystem::remove(eventsFile(*device), ec);  // the file would grow without end
            state.ResumeTiming();
        }
        bench::setItems(state, events);
    }
    bench::uninstallDevice();
}

// Appends the run's lines as the simulated analytics service does: one
// appending descriptor, one write of them all, flushed to the disk once.
void collect_baseline(benchmark::State& state) {
    const auto device = bench::installDefaultDevice(state);
    if (!device) return;
    const std::vector<std::string> lines = collectOnce(*device);
    const std::filesystem::path out = eventsFile(*device).replace_filename("baseline.jsonl");
    if (lines.empty()) {
        state.SkipWithError("no event sent on an analytics day");
    } else {
        std::string batch;
        for (const std::string& line : lines) batch += line;
        for (auto _ : state) {
            const sim::UniqueFd fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
            if (fd) {
                benchmark::DoNotOptimize(::write(fd.get(), batch.data(), batch.size()));
                ::fsync(fd.get());
            }
            state.PauseTiming();
            std::error_code ec;
            std::filesystem::remove(out, ec);
            state.ResumeTiming();
        }
        bench::setItems(state, lines.size());
    }
    bench::uninstallDevice();
}

BENCHMARK(view_document_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(view_document_baseline)->Unit(benchmark::kMicrosecond);
// Both wait for the disk: wall time is what they cost.
BENCHMARK(collect_options_1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(collect_baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
