// Histograms in text output: a run of bins (histogram_runs.hpp) in a
// dictionary is shown as one horizontal bar chart rather than a hundred lines
// of numbers.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pv/value.hpp"
#include "tools/common/histogram_runs.hpp"

namespace tools {

inline constexpr std::size_t kChartColumns = 80;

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
std::string renderHistogramRun(std::span<const pv::Entry> entries, std::size_t first, std::size_t length,
                               std::size_t indent);

}  // namespace tools
