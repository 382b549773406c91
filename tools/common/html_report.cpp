/*
 * Assembles the page into one string from top to bottom: head and styles, identity, verdict with
 * health table, histogram charts, MSP columns and raw JSON. Labels and texts from the report are
 * escaped as they are appended, while the table and chart helpers return markup that goes in as it
 * is. The raw section repeats the three dictionaries in full, including entries the sections above
 * leave out.
 */
#include "tools/common/html_report.hpp"

#include <string_view>

#include "nandinfo/health/health_summary.hpp"
#include "pv/json.hpp"
#include "tools/common/histogram_runs.hpp"
#include "tools/common/html_escape.hpp"
#include "tools/common/html_tables.hpp"
#include "tools/common/svg_bar_chart.hpp"

namespace tools {
namespace {

// This goes into the style element unescaped, so it must never contain a closing style tag. Class
// names are shared with the markup: kv, num and missing are written by html_tables.cpp, and
// renaming one here alone would silently drop its styling.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; --ink: #1d2330; --muted: #5b6475; --line: #dde2ea; --bar: #3b78c9; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, "DejaVu Sans", sans-serif; color: var(--ink); background: #f4f6f9; }
main { max-width: 1220px; margin: 0 auto; padding: 24px; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 0 0 10px; }
.meta { color: var(--muted); margin: 0 0 18px; }
section.card { background: #fff; border: 1px solid var(--line); border-radius: 8px; padding: 16px 20px; margin-bottom: 18px; }
.verdict { font-size: 17px; font-weight: 600; padding: 10px 14px; border-radius: 6px; background: #eef1f5; border-left: 6px solid #8a93a3; }
.verdict.good { background: #e8f6ec; border-color: #2e9b4f; }
.verdict.worn { background: #fdf5e2; border-color: #d69a14; }
.verdict.failing { background: #fbe9e8; border-color: #c8372d; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 3px 10px; border-bottom: 1px solid var(--line); text-align: left; vertical-align: top; }
th { font-weight: 500; }
thead th { font-weight: 600; border-bottom: 2px solid var(--line); }
td.num, th.num { text-align: right; }
td.missing { color: var(--muted); }
table.kv th { color: var(--muted); }
tbody tr:nth-child(even) { background: #f8f9fb; }
.scroll { overflow-x: auto; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(540px, 1fr)); gap: 12px; }
svg.chart { background: #fff; }
svg.chart .bar { fill: var(--bar); }
svg.chart .grid { stroke: var(--line); stroke-width: 1; }
svg.chart .axis { stroke: #4a5262; stroke-width: 1; }
svg.chart text { font: 10px system-ui, "DejaVu Sans", sans-serif; fill: var(--muted); }
svg.chart .title { font-size: 13px; font-weight: 600; fill: var(--ink); }
svg.chart .axis-name { font-size: 11px; fill: var(--ink); }
details { margin: 8px 0; }
summary { cursor: pointer; font-weight: 600; }
pre { background: #f8f9fb; border: 1px solid var(--line); padding: 10px; overflow: auto; max-height: 480px; font-size: 12px; }
.none { color: var(--muted); font-style: italic; }
)css";

void appendRaw(std::string& out, std::string_view title, const pv::Value& value) {
    out += "<details><summary>";
    appendEscapedHtml(out, title);
    out += " (" + std::to_string(value.count()) + " entries)</summary>\n<pre>";
    // Keys and strings inside the JSON may hold angle brackets or ampersands, so it is escaped
    // too; the browser turns the references back and shows the original text.
    appendEscapedHtml(out, value.isNone() ? std::string("none") : pv::toJson(value, {pv::JsonForm::json, 2}));
    out += "</pre></details>\n";
}

}  // namespace

std::string renderHtmlReport(const HtmlReport& report) {
    // The runs are found up front because their number appears in the section heading, ahead of
    // the charts.
    const std::vector<HistogramRun> runs = findHistogramRuns(report.ftl);

    std::string out;
    // A starting capacity that cuts down reallocations, not a limit.
    out.reserve(64 * 1024);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // A policy in a meta element governs only what follows it, so it stands ahead of the style
    // block. Without 'unsafe-inline' for styles, browsers would ignore that block.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>Flash storage health report</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<main>\n";

    out += "<h1>Flash storage health report</h1>\n<p class=\"meta\">";
    appendEscapedHtml(out, report.tool);
    // The separator is skipped along with an empty time, so no dangling dot is left after the tool
    // name.
    if (!report.generated.empty()) {
        out += " &middot; ";
        appendEscapedHtml(out, report.generated);
    }
    out += "</p>\n";

    out += "<section class=\"card\" id=\"device\">\n<h2>Device</h2>\n<table class=\"kv\">\n";
    for (const auto& [label, text] : report.identity) {
        out += "<tr><th>";
        appendEscapedHtml(out, label);
        out += "</th><td>";
        appendEscapedHtml(out, text);
        out += "</td></tr>\n";
    }
    out += "</table>\n</section>\n";

    out += "<section class=\"card\" id=\"health\">\n<h2>Health</h2>\n<p class=\"verdict";
    // The level enters the class attribute without escaping, so only these three fixed words are
    // let through. Any other, such as unknown, keeps the plain verdict class and its grey border.
    if (report.verdictLevel == "good" || report.verdictLevel == "worn" || report.verdictLevel == "failing")
        out += " " + report.verdictLevel;
    out += "\">";
    appendEscapedHtml(out, report.verdict);
    out += "</p>\n";
    // The prefix is cut from the labels here; the raw section keeps the full keys.
    out += htmlKeyValueTable(report.health, nandinfo::kNANDHealthInfoPrefix);
    out += "</section>\n";

    out +=
        "<section class=\"card\" id=\"histograms\">\n<h2>FTL histograms (" + std::to_string(runs.size()) + ")</h2>\n";
    if (runs.empty()) {
        out += "<p class=\"none\">No histogram counters.</p>\n";
    } else {
        out += "<div class=\"charts\">\n";
        for (const HistogramRun& run : runs) out += svgBarChart(run);
        out += "</div>\n";
    }
    out += "</section>\n";

    out += "<section class=\"card\" id=\"msp\">\n<h2>Counters per MSP</h2>\n<div class=\"scroll\">\n";
    // The scroll box around this table confines sideways scrolling to it when many columns make it
    // wider than the page.
    out += htmlColumnsTable(report.msp, "MSP");
    out += "</div>\n</section>\n";

    out += "<section class=\"card\" id=\"raw\">\n<h2>Raw dictionaries</h2>\n";
    appendRaw(out, "Health summary", report.health);
    appendRaw(out, "FTL counters", report.ftl);
    appendRaw(out, "Counters per MSP", report.msp);
    out += "</section>\n</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace tools
