// Histograms hidden in a flat counter dictionary. The controller reports each
// bin of a histogram as a counter of its own ("ECBins_0" to "ECBins_99",
// "bandsMaxTempHisto_3", "com.zorva.NANDInfo.gracefulBootTimeLogMs7"). Which
// numbered counters are bins is decided by name, once, here: the text charts
// and the HTML page both ask. A numbered run alone is not enough, since runs
// such as bitflipAddr_N or qosPerCmdQ_N are addresses and queues, not bins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pv/value.hpp"

namespace tools {

// A key that names one bin of a histogram: what comes before the index
// ("ECBins_", "com.zorva.NANDInfo.BandsMaxTempHisto") and the index.
struct HistogramKey {
    std::string_view prefix;
    std::size_t index = 0;
};

// Histograms are known by the counter's name (after any dotted prefix, the
// "_" before the index left out): erase- and read-count bins (...Bins),
// temperature, read-count and other histograms (...Histo, ...Hist,
// ...Histogram) and the boot-time logs (gracefulBootTimeLogMs,
// ungracefulBootTimeLogMs). The index is decimal without leading zeros, at
// most nine digits.
std::optional<HistogramKey> histogramKey(std::string_view key);

// How many entries from `first` on form one histogram run: numeric values
// under keys of one prefix with rising indexes. 0 when fewer than two do,
// since a lone bin is an ordinary counter.
std::size_t histogramRunLength(std::span<const pv::Entry> entries, std::size_t first);

struct HistogramBin {
    std::uint32_t index = 0;
    pv::Value value;  // the counter as the dictionary holds it (a number)
};

struct HistogramRun {
    std::string name;                // the key's prefix without a trailing "_"
    std::vector<HistogramBin> bins;  // by index, ascending; indexes may have gaps
};

// Every histogram in `dictionary` with two or more numeric bins, wherever
// its bins stand, in the order of each run's first key. A lone bin is an
// ordinary counter, not a histogram. Anything that is not a dictionary has
// no runs.
std::vector<HistogramRun> findHistogramRuns(const pv::Value& dictionary);

}  // namespace tools
