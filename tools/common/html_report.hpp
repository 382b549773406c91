// The storage health report as one self-contained HTML page: inline CSS and
// SVG only, no script, nothing fetched from anywhere (its content security
// policy forbids it), so the file can be mailed or opened offline as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pv/value.hpp"

namespace tools {

struct HtmlReport {
    // Label and text of each identity line, in order (product type, ...).
    std::vector<std::pair<std::string, std::string>> identity;
    std::string verdict;       // one line
    std::string verdictLevel;  // its colour: "good", "worn", "failing" (verdictName); others are neutral
    pv::Value health;          // the health summary dictionary
    pv::Value ftl;             // FTL counters: their histograms are charted
    pv::Value msp;             // one counter dictionary per MSP under "0", "1", ...
    std::string generated;     // when, as text
    std::string tool;          // "nandinfo 0.1.0"
};

std::string renderHtmlReport(const HtmlReport& report);

}  // namespace tools
