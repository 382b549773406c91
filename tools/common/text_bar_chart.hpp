// Histograms in text output. The controller reports each bin of a histogram
// as a counter of its own ("ECBins_0" to "ECBins_99", "bandsMaxTempHisto_3",
// "com.zorva.NANDInfo.gracefulBootTimeLogMs7"), so a run of such counters in
// a dictionary is shown as one horizontal bar chart rather than a hundred
// lines of numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pv/value.hpp"

namespace tools {

inline constexpr std::size_t kChartColumns = 80;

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
// ungracefulBootTimeLogMs). The index is decimal without leading zeros.
std::optional<HistogramKey> histogramKey(std::string_view key);

// How many entries from `first` on form one histogram run: numeric values
// under keys of one prefix with rising indexes. 0 when fewer than two do,
// since a lone bin is an ordinary counter.
std::size_t histogramRunLength(std::span<const std::pair<std::string, pv::Value>> entries, std::size_t first);

struct ChartRow {
    std::string label;
    pv::Value value;  // a number
};

// A title line at `indent`, then one line per row two columns further in:
// the label and the value right-aligned in columns of their own, then a bar
// scaled to the largest value. No line is wider than `columns` while the
// labels and values fit; a value above 0 always shows at least one mark.
std::string renderBarChart(std::string_view title, std::span<const ChartRow> rows, std::size_t indent,
                           std::size_t columns = kChartColumns);

// The chart of the run that histogramRunLength found at `first`.
std::string renderHistogramRun(std::span<const std::pair<std::string, pv::Value>> entries, std::size_t first,
                               std::size_t length, std::size_t indent);

}  // namespace tools
