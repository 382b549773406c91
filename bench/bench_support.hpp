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

// Times `call` for a comparison that a busy machine should move as little as
// possible: a few calls first (warming the caches and the pools of nodes and
// blocks that a decoder reuses), then each iteration of the run is a batch of
// calls long enough (about 50 us) for reading the clock not to count, and the
// fastest batch stands for the run: other work on the machine can only make a
// batch slower, never faster. Sets the items per call and kFastestCounter.
template <typename Call> void timeFastest(benchmark::State& state, std::size_t itemsPerCall, Call&& call) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kBatch = std::chrono::microseconds(50);
    for (int i = 0; i < 3; ++i) call();
    std::int64_t perBatch = 1;
    for (;;) {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < perBatch; ++i) call();
        if (Clock::now() - start >= kBatch || perBatch >= (std::int64_t{1} << 20)) break;
        perBatch *= 2;
    }
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < perBatch; ++i) call();
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        fastest = std::min(fastest, took.count() / static_cast<double>(perBatch));
    }
    state.SetItemsProcessed(state.iterations() * perBatch * static_cast<std::int64_t>(itemsPerCall));
    state.counters[kItemsCounter] = static_cast<double>(itemsPerCall);
    state.counters[kFastestCounter] = fastest;
}

// Both sides of a comparison must handle the same values, or the ratio means
// nothing: false, with the run marked failed, when they do not.
bool sameWork(benchmark::State& state, std::size_t measured, std::size_t baseline);

}  // namespace bench
