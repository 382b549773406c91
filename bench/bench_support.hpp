// What the benchmarks share: the counter buffers they decode, the default
// device (optionally with a scaled statistics buffer), and the item counter
// that the report reads.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "case_table.hpp"

#include "platform/sim/device.hpp"

namespace bench {

// The statistics buffer of the default device's controller with its key set
// written `records` times: the bytes of {"generate": "ftl", "records": N}.
// Empty when the generator refuses.
std::vector<std::uint8_t> ftlBuffer(long records);
// An MSP statistics buffer with the whole MSP key set written `sets` times.
std::vector<std::uint8_t> mspBuffer(long sets);

// Values that the FTL (and legacy) and MSP decoders find in a buffer.
std::size_t ftlValueCount(const std::vector<std::uint8_t>& buffer);
std::size_t mspValueCount(const std::vector<std::uint8_t>& buffer);

// The default device, installed as the current platform, on an analytics day
// (its own clock's day), its statistics buffer written `records` times. Null
// with the run marked failed when it cannot be loaded. Uninstall with
// uninstallDevice before it goes.
std::unique_ptr<sim::Device> installDefaultDevice(benchmark::State& state, long records = 1);
void uninstallDevice();

// Sets the items handled per iteration (the report's "items").
void setItems(benchmark::State& state, std::size_t perIteration);

namespace detail {

using Clock = std::chrono::steady_clock;

// How many calls make a batch long enough (about 50 us) for reading the clock
// not to count; at least one.
template <typename Call> std::int64_t batchSize(Call& call) {
    constexpr auto kBatch = std::chrono::microseconds(50);
    std::int64_t perBatch = 1;
    for (;;) {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < perBatch; ++i) call();
        if (Clock::now() - start >= kBatch || perBatch >= (std::int64_t{1} << 20)) return perBatch;
        perBatch *= 2;
    }
}

// Wall time of one call in a batch of `perBatch`, in nanoseconds.
template <typename Call> double timeBatch(Call& call, std::int64_t perBatch) {
    const Clock::time_point start = Clock::now();
    for (std::int64_t i = 0; i < perBatch; ++i) call();
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    return took.count() / static_cast<double>(perBatch);
}

}  // namespace detail

// Times `call` for a comparison that a busy machine should move as little as
// possible: a few calls first (warming the caches and the pools of nodes and
// blocks that a decoder reuses), then each iteration of the run is a batch of
// calls long enough (about 50 us) for reading the clock not to count, and the
// fastest batch stands for the run: other work on the machine can only make a
// batch slower, never faster. Sets the items per call and kFastestCounter.
template <typename Call> void timeFastest(benchmark::State& state, std::size_t itemsPerCall, Call&& call) {
    for (int i = 0; i < 3; ++i) call();
    const std::int64_t perBatch = detail::batchSize(call);
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) fastest = std::min(fastest, detail::timeBatch(call, perBatch));
    state.SetItemsProcessed(state.iterations() * perBatch * static_cast<std::int64_t>(itemsPerCall));
    state.counters[kItemsCounter] = static_cast<double>(itemsPerCall);
    state.counters[kFastestCounter] = fastest;
}

// As timeFastest, with each batch of `call` followed, off the run's clock, by
// a batch of `baseline` (the same work done the least costly way): a busy
// spell on the machine (another guest on the same host can slow a core for
// seconds) then falls on both alike, and the ratio of the two fastest batches
// of the repetition goes to kPairedRatioCounter, which the report takes for
// the case's ratio to its baseline.
template <typename Call, typename Baseline>
void timePaired(benchmark::State& state, std::size_t itemsPerCall, Call&& call, Baseline&& baseline) {
    for (int i = 0; i < 3; ++i) {
        call();
        baseline();
    }
    const std::int64_t perBatch = detail::batchSize(call);
    const std::int64_t perBaselineBatch = detail::batchSize(baseline);
    double fastest = std::numeric_limits<double>::infinity();
    double fastestBaseline = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        fastest = std::min(fastest, detail::timeBatch(call, perBatch));
        state.PauseTiming();
        fastestBaseline = std::min(fastestBaseline, detail::timeBatch(baseline, perBaselineBatch));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * perBatch * static_cast<std::int64_t>(itemsPerCall));
    state.counters[kItemsCounter] = static_cast<double>(itemsPerCall);
    state.counters[kFastestCounter] = fastest;
    state.counters[kPairedRatioCounter] = fastest / fastestBaseline;
}

// Both sides of a comparison must handle the same values, or the ratio means
// nothing: false, with the run marked failed, when they do not.
bool sameWork(benchmark::State& state, std::size_t measured, std::size_t baseline);

}  // namespace bench
