#include "tools/common/text_bar_chart.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tool_process.hpp"

namespace {

using Entries = std::vector<pv::Entry>;

TEST(TextBarChart, HistogramKeysByName) {
    struct Case {
        const char* key;
        bool histogram;
        const char* prefix;
        std::size_t index;
    };
    const Case cases[] = {
        {"ECBins_0", true, "ECBins_", 0},
        {"RCBins_99", true, "RCBins_", 99},
        {"ECBins7", true, "ECBins", 7},  // the MSP parser's names carry no "_"
        {"bandsLifeTimeTempHisto_29", true, "bandsLifeTimeTempHisto_", 29},
        {"com.zorva.NANDInfo.BandsMaxTempHisto21", true, "com.zorva.NANDInfo.BandsMaxTempHisto", 21},
        {"gracefulBootTimeLogMs_7", true, "gracefulBootTimeLogMs_", 7},
        {"com.zorva.NANDInfo.ungracefulBootTimeLogMs3", true, "com.zorva.NANDInfo.ungracefulBootTimeLogMs", 3},
        {"readCountHisto_4", true, "readCountHisto_", 4},
        {"ECBins_", false, "", 0},       // a run of one keeps the bare name
        {"ECBins_07", false, "", 0},     // not an index the parsers write
        {"qosPerCmdQ_3", false, "", 0},  // a run, but not a histogram
        {"E2EDPErrorCounters_11", false, "", 0},
        {"maxGracefulBootTimeMs", false, "", 0},
        {"Histo_1", false, "", 0},  // a suffix alone is no name
        {"123", false, "", 0},
        {"ECBins_1234567890", false, "", 0},  // more digits than an index has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = tools::histogramKey(c.key);
        ASSERT_EQ(key.has_value(), c.histogram);
        if (key) {
            EXPECT_EQ(key->prefix, c.prefix);
            EXPECT_EQ(key->index, c.index);
        }
    }
}

TEST(TextBarChart, RunsAreConsecutiveNumericBinsOfOnePrefix) {
    const Entries entries = {
        {"hostWrites", pv::U64(5)},
        {"ECBins_0", pv::U32(1)},
        {"ECBins_1", pv::U32(2)},
        {"ECBins_3", pv::U32(3)},  // a gap is still one run
        {"RCBins_0", pv::U32(4)},
        {"RCBins_1", pv::String("x")},  // broken by a non-number
        {"readCountHisto_2", pv::I64(1)},
        {"readCountHisto_1", pv::I64(1)},  // indexes must rise
        {"bandsMaxTempHisto_0", pv::I64(1)},
        {"bandsMinTempHisto_1", pv::I64(1)},  // another prefix
    };
    const std::size_t expected[] = {0, 3, 2, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(tools::histogramRunLength(entries, i), expected[i]) << entries[i].first;
    }
    EXPECT_EQ(tools::histogramRunLength(entries, entries.size()), 0u);
}

TEST(TextBarChart, BarsScaleToTheLargestValue) {
    const std::vector<tools::ChartRow> rows = {
        {"0", pv::U32(10)}, {"1", pv::U32(5)}, {"2", pv::U32(0)}, {"10", pv::U32(1)}, {"11", pv::I32(-3)},
    };
    // 80 columns: 2 indent, 2 label, 1, 2 value, " |" leave 71 for the bar.
    const std::string chart = tools::renderBarChart("ECBins_0..11:", rows, 0);
    const std::vector<std::string> got = tooltest::lines(chart);
    ASSERT_EQ(got.size(), 6u) << chart;
    EXPECT_EQ(got[0], "ECBins_0..11:");
    EXPECT_EQ(got[1], "   0 10 |" + std::string(71, '#'));
    EXPECT_EQ(got[2], "   1  5 |" + std::string(36, '#'));  // 35.5 rounds up
    EXPECT_EQ(got[3], "   2  0 |");
    EXPECT_EQ(got[4], "  10  1 |#######");  // 7.1
    EXPECT_EQ(got[5], "  11 -3 |");
    // A tiny value next to a huge one still shows.
    const std::vector<tools::ChartRow> skewed = {{"0", pv::U64(18446744073709551615ull)}, {"1", pv::U64(1)}};
    EXPECT_EQ(tooltest::lines(tools::renderBarChart("t", skewed, 0)).back().back(), '#');
}

TEST(TextBarChart, EveryRunFitsEightyColumns) {
    struct Run {
        const char* prefix;
        std::size_t bins;
        pv::Value value;  // every bin i holds value * (i + 1), or the value itself when it is not an integer
        std::size_t indent;
        bool fills;  // a value above 0: the largest bar reaches the last column
    };
    const Run runs[] = {
        {"ECBins_", 100, pv::U64(123456), 0, true},
        {"RCBins_", 100, pv::U64(18446744073709551615ull), 0, true},
        {"bandsCrossTempHisto_", 45, pv::I64(-7), 4, false},
        {"com.zorva.NANDInfo.BandsLifeTimeTempHisto", 22, pv::F64(0.016666666666666666), 8, true},
        {"gracefulBootTimeLogMs_", 8, pv::U32(0), 2, false},
        {"readCountHisto_", 5, pv::I64(9223372036854775807), 40, true},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.prefix);
        Entries entries;
        for (std::size_t i = 0; i < run.bins; ++i) {
            pv::Value v = run.value;
            if (run.value.numberType() == pv::NumberType::u64 && run.value.asU64() < 1000000)
                v = pv::U64(run.value.asU64() * (i + 1));
            entries.push_back({run.prefix + std::to_string(i), v});
        }
        ASSERT_EQ(tools::histogramRunLength(entries, 0), run.bins);
        const std::string chart = tools::renderHistogramRun(entries, 0, run.bins, run.indent);
        const std::vector<std::string> got = tooltest::lines(chart);
        ASSERT_EQ(got.size(), run.bins + 1);
        EXPECT_EQ(got[0], std::string(run.indent, ' ') + run.prefix + "0.." + std::to_string(run.bins - 1) + ":");
        std::size_t widest = 0;
        for (const std::string& line : got) {
            EXPECT_LE(line.size(), tools::kChartColumns) << line;
            widest = std::max(widest, line.size());
        }
        EXPECT_EQ(widest == tools::kChartColumns, run.fills);
    }
}

}  // namespace
