// The pieces of the HTML health report: escaping of device text, finding the
// histograms in a counter dictionary, the bar charts and the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tools/common/histogram_runs.hpp"
#include "tools/common/html_escape.hpp"
#include "tools/common/html_report.hpp"
#include "tools/common/html_tables.hpp"
#include "tools/common/svg_bar_chart.hpp"

namespace {

using tools::HistogramBin;
using tools::HistogramRun;

// Counts matches that don't overlap, since each search resumes just past the previous hit. `what`
// must not be empty, because the position would then never advance.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Every numeric value of `attribute` on the <rect class="bar"> elements, in order.
std::vector<double> barAttribute(const std::string& svg, const std::string& attribute) {
    std::vector<double> values;
    // `[^>]*` keeps the match inside one tag, and `\b` stops a short name from matching the tail
    // of a longer one: "y" does not match in "ry". The regex is a named local because the
    // iterators refer to it for as long as they run.
    const std::regex rect("<rect class=\"bar\"[^>]*\\b" + attribute + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1].str()));
    // `std::stod` also accepts "nan" and "inf", so such heights reach the caller as values it can
    // test, while text that is no number throws and fails the test.
    return values;
}

TEST(HtmlEscape, MarkupAndBrokenBytesBecomeText) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Invalid UTF-8 gives one U+FFFD (EF BF BD) per offending byte, not one per sequence: E2 82
    // before "<" yields two. Control bytes turn into visible \xNN text, but tab and newline pass
    // through. The string with a NUL needs its explicit length of 3, as a plain literal would end
    // at the "a".
    const Case cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a & b \"q\"", "a &amp; b &quot;q&quot;"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept as they are
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"tab\tline\n", "tab\tline\n"},
        {"\xFF<", "\xEF\xBF\xBD&lt;"},                             // a byte that starts nothing
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
        {"\xE2\x82<", "\xEF\xBF\xBD\xEF\xBF\xBD&lt;"},             // cut short before markup: the markup still escapes
        {"\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '<'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(tools::escapeHtml(c.in), c.out) << c.in;
}

TEST(HistogramRuns, RunsOfNamedBinsInFirstSeenOrder) {
    // The refused keys come in pairs so that a wrong rule shows up as an extra run. If padHisto_01
    // were read as an index, for example, it would join padHisto_1 and make two bins; refused, it
    // leaves a single bin, which is too few. The same holds for bigHisto.
    const pv::Value d = pv::Dictionary({
        {"hostWrites", pv::U64(7)},
        {"tempHisto_2", pv::U64(30)},
        {"tempHisto_0", pv::U64(10)},
        {"ECBins_0", pv::U32(1)},
        {"tempHisto_10", pv::U64(40)},  // a gap: 10 after 2
        {"ECBins_1", pv::U32(2)},
        {"bitflipAddr_0", pv::U64(4096)},  // numbered, but addresses rather than bins
        {"bitflipAddr_1", pv::U64(8192)},
        {"loneHisto_0", pv::U64(5)},       // one bin is not a histogram
        {"textHisto_0", pv::String("a")},  // not numbers
        {"textHisto_1", pv::String("b")},
        {"padHisto_01", pv::U64(1)},  // leading zero: not an index
        {"padHisto_1", pv::U64(2)},
        {"_3", pv::U64(3)},  // no name
        {"_4", pv::U64(4)},
        {"bigHisto_1234567890", pv::U64(1)},  // index too long
        {"bigHisto_1", pv::U64(1)},
        {"com.zorva.NANDInfo.gracefulBootTimeLogMs3", pv::I64(-1)},  // a dotted name without "_"
        {"com.zorva.NANDInfo.gracefulBootTimeLogMs4", pv::F64(2.5)},
        {"tempHisto_1", pv::U64(20)},
    });
    const std::vector<HistogramRun> runs = tools::findHistogramRuns(d);
    // Fatal on purpose, because the lines below index runs[0] to runs[2].
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].name, "tempHisto");
    std::vector<std::uint32_t> indexes;
    for (const HistogramBin& bin : runs[0].bins) indexes.push_back(bin.index);
    // The bins arrive as 2, 0, 10, 1 and must come out sorted by number; sorting as text would put
    // 10 ahead of 2. The gap between 2 and 10 is kept, not filled.
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{0, 1, 2, 10}));
    // The value has to travel with its index through the sort: bin 1 was the last entry added,
    // with 20.
    EXPECT_EQ(runs[0].bins[1].value, pv::U64(20));
    EXPECT_EQ(runs[1].name, "ECBins");
    // Without an underscore the trailing digits are the index, so ...LogMs3 and ...LogMs4 share
    // the name ending in "Ms". Their values are a negative integer and a double, so one run may
    // mix number types.
    EXPECT_EQ(runs[2].name, "com.zorva.NANDInfo.gracefulBootTimeLogMs");
    EXPECT_EQ(runs[2].bins.size(), 2u);

    // Anything other than a dictionary gives no runs, even an array of numbers.
    EXPECT_TRUE(tools::findHistogramRuns(pv::Value()).empty());
    EXPECT_TRUE(tools::findHistogramRuns(pv::Array({pv::U64(1), pv::U64(2)})).empty());
}

TEST(SvgBarChart, BarsScaleToTheTallestAndKeepExactCounters) {
    HistogramRun run{"erase<Bins>",
                     {{0, pv::U64(50)}, {1, pv::U64(100)}, {2, pv::U64(0)}, {7, pv::U64(18446744073709551615ull)}}};
    // bins[3] is a position, while that bin's index is 7. Replacing its huge value leaves 100 as
    // the tallest, so the expected heights are simple ratios: 50 is half, 25 a quarter and 0
    // nothing.
    run.bins[3].value = pv::U64(25);
    const std::string svg = tools::svgBarChart(run);
    EXPECT_NE(svg.find("width=\"540\" height=\"240\""), std::string::npos);
    const std::vector<double> heights = barAttribute(svg, "height");
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_GT(heights[1], 0);
    EXPECT_DOUBLE_EQ(heights[0] * 2, heights[1]);
    EXPECT_DOUBLE_EQ(heights[2], 0);
    EXPECT_DOUBLE_EQ(heights[3] * 4, heights[1]);
    // Every bar stands on one baseline.
    const std::vector<double> ys = barAttribute(svg, "y");
    // SVG's y axis points down, so y is a bar's top edge and y plus height its foot, which must be
    // the same for the zero bar too.
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_DOUBLE_EQ(ys[i] + heights[i], ys[0] + heights[0]);
    // Labels and names are text, never markup; the bin labels are the indexes.
    EXPECT_EQ(svg.find("<Bins>"), std::string::npos);
    // The hover title carries the bin's index 7, not its position 3, after the escaped run name.
    EXPECT_NE(svg.find("<title>erase&lt;Bins&gt;_7: 25</title>"), std::string::npos);
    EXPECT_NE(svg.find(">7</text>"), std::string::npos);
    EXPECT_NE(svg.find(">count</text>"), std::string::npos);
    EXPECT_NE(svg.find(">bin (erase&lt;Bins&gt;_N)</text>"), std::string::npos);

    // A counter beyond double precision still shows exactly on hover.
    const HistogramRun huge{"huge", {{0, pv::U64(18446744073709551615ull)}, {1, pv::U64(1)}}};
    // This is 2^64 - 1, which a double would round to ...616. The "<" in the searched text proves
    // that the number ends there, with no digits or exponent after it.
    EXPECT_NE(tools::svgBarChart(huge).find("huge_0: 18446744073709551615<"), std::string::npos);
}

TEST(SvgBarChart, EmptyNegativeAndNonFiniteBinsDrawNoBar) {
    const std::vector<HistogramRun> runs = {
        {"zeros", {{0, pv::U64(0)}, {1, pv::U64(0)}}},
        {"odd", {{0, pv::I64(-5)}, {1, pv::F64(std::nan(""))}, {2, pv::F64(INFINITY)}, {3, pv::F32(0.5f)}}},
        {"none", {}},
    };
    for (const HistogramRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string svg = tools::svgBarChart(run);
        // These searches cover the whole SVG text, names included, so no run name in the list may
        // contain "nan" or "inf".
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        EXPECT_EQ(svg.find("inf"), std::string::npos);
        for (const double h : barAttribute(svg, "height")) EXPECT_TRUE(std::isfinite(h) && h >= 0);
        // Each bin keeps its rect even when there is nothing to draw; it just has zero height. The
        // empty run must give a chart with none.
        EXPECT_EQ(occurrences(svg, "<rect class=\"bar\""), run.bins.size());
    }
    const std::vector<double> odd = barAttribute(tools::svgBarChart(runs[1]), "height");
    // odd[3] is compared with itself, so this line fixes the count at four and the first three
    // heights at zero. The next line checks the fourth. A positive height for 0.5 also shows that
    // infinity did not set the scale, as 0.5 divided by it would be 0.
    EXPECT_EQ(odd, (std::vector<double>{0, 0, 0, odd[3]}));
    EXPECT_GT(odd[3], 0);
}

TEST(SvgBarChart, ManyBinsKeepTheirLabelsApart) {
    HistogramRun run{"depth", {}};
    for (std::uint32_t i = 0; i < 256; ++i) run.bins.push_back({i, pv::U64(i)});
    const std::string svg = tools::svgBarChart(run);
    EXPECT_EQ(occurrences(svg, "<rect class=\"bar\""), 256u);
    // Counts the centred tick labels. Between 8 and 16 of them for 256 bins means about one label
    // per 16 to 32 bins if they are evenly spaced.
    const std::size_t labels = occurrences(svg, "class=\"tick\" text-anchor=\"middle\"");
    EXPECT_GE(labels, 8u);
    EXPECT_LE(labels, 16u);
}

TEST(CompactNumber, ShortTickTexts) {
    EXPECT_EQ(tools::compactNumber(0), "0");
    EXPECT_EQ(tools::compactNumber(950), "950");
    EXPECT_EQ(tools::compactNumber(2.5), "2.5");
    EXPECT_EQ(tools::compactNumber(5000), "5k");
    EXPECT_EQ(tools::compactNumber(12000), "12k");
    EXPECT_EQ(tools::compactNumber(3400000), "3.4M");
    // 2e19 is 20 times 1e18. It lies just above the largest 64-bit counter, about 1.8e19, so even
    // an axis for such a counter gets a short text.
    EXPECT_EQ(tools::compactNumber(2e19), "20E");
}

TEST(HtmlTables, CountersPerUnitSideBySide) {
    // The outer keys become columns and the inner keys rows. The two units share only "reads", so
    // the other rows each have a gap to fill.
    const pv::Value msp = pv::Dictionary({
        {"0", pv::Dictionary({{"reads", pv::U64(10)}, {"<b>", pv::String("x&y")}})},
        {"ESR_APIErrorMessage", pv::String("NA")},  // not a unit
        {"1", pv::Dictionary({{"reads", pv::U64(11)}, {"writes", pv::U64(3)}})},
    });
    const std::string table = tools::htmlColumnsTable(msp, "MSP");
    EXPECT_EQ(occurrences(table, "<th class=\"num\">MSP "), 2u);
    EXPECT_EQ(table.find("ESR_APIErrorMessage"), std::string::npos);
    EXPECT_NE(table.find("<tr><th>reads</th><td class=\"num\">10</td><td class=\"num\">11</td></tr>"),
              std::string::npos);
    // Unit 0 holds text, so its cell lacks the "num" class; unit 1 has no such counter and gets a
    // "missing" cell, which keeps the columns aligned.
    EXPECT_NE(table.find("<tr><th>&lt;b&gt;</th><td>x&amp;y</td><td class=\"num missing\">"), std::string::npos);
    EXPECT_NE(table.find("<tr><th>writes</th><td class=\"num missing\">"), std::string::npos);
    EXPECT_NE(tools::htmlColumnsTable(pv::Dictionary(), "MSP").find("none"), std::string::npos);

    const std::string kv = tools::htmlKeyValueTable(
        pv::Dictionary({{"com.zorva.X", pv::I32(1)}, {"nested", pv::Dictionary({{"a", pv::Bool(true)}})}}),
        "com.zorva.");
    // The prefix passed as the second argument is cut from the key, leaving "X".
    EXPECT_NE(kv.find("<tr><th>X</th><td class=\"num\">1</td></tr>"), std::string::npos);
    // A nested dictionary is written as compact JSON in a single cell, and its quotes are escaped
    // like other text.
    EXPECT_NE(kv.find("<td>{&quot;a&quot;:true}</td>"), std::string::npos);
}

TEST(HtmlReport, OnePageOfEscapedTextWithNothingFetched) {
    tools::HtmlReport report;
    report.identity = {{"Product type", "<img src=http://x/a.png onerror=alert(1)>"}};
    report.verdict = "Flash health: good (percent used 3)";
    report.verdictLevel = "good";
    report.health = pv::Dictionary({{"com.zorva.NANDInfo.Health.MaxPercentageNANDUsed", pv::I64(3)}});
    report.ftl = pv::Dictionary({{"aBins_0", pv::U64(1)},
                                 {"aBins_1", pv::U64(2)},
                                 {"bHisto_0", pv::U64(3)},
                                 {"bHisto_1", pv::U64(4)},
                                 {"</pre><script>Histo_0", pv::U64(1)},
                                 {"</pre><script>Histo_1", pv::U64(1)}});
    report.msp = pv::Dictionary({{"0", pv::Dictionary({{"m", pv::U64(1)}})}});
    const std::string page = tools::renderHtmlReport(report);

    // `rfind` with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    // No element loads anything: no tag carries a source or a link.
    EXPECT_FALSE(std::regex_search(page, std::regex("<[a-zA-Z][^>]*\\s(src|href)=")));
    // This policy makes the browser refuse loads by default, a second barrier besides the absence
    // of src and href.
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=http://x/a.png onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"verdict good\">Flash health: good (percent used 3)</p>"), std::string::npos);
    EXPECT_NE(page.find("<th>MaxPercentageNANDUsed</th>"), std::string::npos);
    // One chart per run in `ftl`: aBins, bHisto and the one whose name holds markup. The health
    // and msp dictionaries have no runs.
    EXPECT_EQ(occurrences(page, "<svg "), 3u);
    EXPECT_EQ(occurrences(page, "<details>"), 3u);
    EXPECT_EQ(occurrences(page, "</details>"), 3u);
    EXPECT_EQ(occurrences(page, "</pre>"), 3u);  // the counter named like a closing tag stays inside its <pre>
    EXPECT_NE(page.find("<th class=\"num\">MSP 0</th>"), std::string::npos);

    // A verdict word the page does not know gets no colour of its own.
    report.verdictLevel = "x\" onmouseover=\"y";
    // Copied into the attribute, the quote in this level would end it and start an event handler.
    // The match needs the class to be exactly "verdict".
    EXPECT_NE(tools::renderHtmlReport(report).find("<p class=\"verdict\">"), std::string::npos);
}

}  // namespace
