// Histograms hidden in a flat counter dictionary: the controller reports each
// bin as a counter of its own, "NAME_0", "NAME_1", ..., so a histogram is a
// run of numeric counters sharing a name and differing in the index after the
// last underscore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pv/value.hpp"

namespace tools {

struct HistogramBin {
    std::uint32_t index = 0;
    pv::Value value;  // the counter as the dictionary holds it (a number)
};

struct HistogramRun {
    std::string name;               // the counters' name without "_N"
    std::vector<HistogramBin> bins; // by index, ascending; indexes may have gaps
};

// Every run of two or more numeric counters named NAME_N (N decimal, no
// leading zero, at most nine digits) in `dictionary`, in the order of each
// run's first key. A lone NAME_N is an ordinary counter, not a histogram.
// Anything that is not a dictionary has no runs.
std::vector<HistogramRun> findHistogramRuns(const pv::Value& dictionary);

}  // namespace tools
