// What the benchmarks share: the counter buffers they decode, the default
// device (optionally with a scaled statistics buffer), and the item counter
// that the report reads.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

// Both sides of a comparison must handle the same values, or the ratio means
// nothing: false, with the run marked failed, when they do not.
bool sameWork(benchmark::State& state, std::size_t measured, std::size_t baseline);

}  // namespace bench
