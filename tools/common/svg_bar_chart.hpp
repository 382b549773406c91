// One histogram as an inline SVG bar chart: a title, a value axis with round
// ticks, one bar per bin labelled with its index, and both axes named. Each
// bar carries its exact counter in a <title>, which the browser shows on
// hover without any script.
#pragma once

#include <string>

#include "tools/common/histogram_runs.hpp"

namespace tools {

inline constexpr int kBarChartWidth = 540;
inline constexpr int kBarChartHeight = 240;

// An <svg> element of kBarChartWidth x kBarChartHeight. Negative and
// non-finite bins are drawn as empty bars; their counters still show as
// they are. A run without bins gives an empty chart with its axes.
std::string svgBarChart(const HistogramRun& run);

// A tick value in few characters: 950, 12k, 3.4M, ...
std::string compactNumber(double value);

}  // namespace tools
