/*
 * Draws one histogram as SVG text in a fixed-size frame. svgBarChart() scans the bins once for the
 * largest value, picks a round tick step from it, and scales grid lines and bars to the same top,
 * so a bar's height can be read off the axis. Bars are laid out in equal slots in the order of the
 * bins, and the axes are written last so that they lie over the bars.
 */
#include "tools/common/svg_bar_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tools/common/html_escape.hpp"
#include "tools/common/text_output.hpp"

namespace tools {
namespace {

constexpr double kLeft = 64;  // value tick labels and the value axis name
constexpr double kRight = 12;
constexpr double kTop = 30;     // the chart's title
constexpr double kBottom = 46;  // bin labels and the bin axis name
constexpr double kPlotWidth = kBarChartWidth - kLeft - kRight;
constexpr double kPlotHeight = kBarChartHeight - kTop - kBottom;
constexpr std::size_t kMaxBinLabels = 16;  // more would overlap at this width
constexpr int kValueTicks = 4;

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // The view points into buf, so it is trimmed in place and copied only on return. Trimming ends
    // with the point, which leaves "100.00" as "100", not "1".
    std::string_view s = buf;
    // "12.00" and "12.50" read as well as "12" and "12.5" and make a smaller page.
    while (s.find('.') != std::string_view::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.remove_suffix(1);
        if (dot) break;
    }
    return std::string(s);
}

double barValue(const pv::Value& v) {
    const double d = v.asF64();
    return std::isfinite(d) && d > 0 ? d : 0;
}

// 1, 2 or 5 times a power of ten, at least `raw`.
double niceStep(double raw) {
    // Written as a negation so that NaN takes this exit along with 0 and negatives, before the
    // logarithm.
    if (!(raw > 0)) return 1;
    // For raw = 37.5 the power is 10; 10 and 20 are too small, so the step is 50.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    // Reached only when rounding leaves the power too small for even ten times it to cover raw.
    return 10 * power;
}

}  // namespace

std::string compactNumber(double value) {
    static constexpr struct {
        double scale;
        std::string_view suffix;
    } kUnits[] = {{1e18, "E"}, {1e15, "P"}, {1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
    char buf[32];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e3) {
        // Scales run from largest to smallest, so the first match is the largest that fits: 1500
        // becomes "1.5k". The magnitude is compared but the signed value printed, so negatives
        // keep their sign.
        for (const auto& unit : kUnits) {
            if (magnitude >= unit.scale) {
                std::snprintf(buf, sizeof buf, "%.3g%s", value / unit.scale, std::string(unit.suffix).c_str());
                return buf;
            }
        }
    }
    std::snprintf(buf, sizeof buf, "%.4g", value);
    return buf;
}

std::string svgBarChart(const HistogramRun& run) {
    // Escaped once here; the markup below inserts it as it stands, and escaping it again would
    // show the entities.
    const std::string name = escapeHtml(run.name);
    double maxValue = 0;
    bool integral = true;
    for (const HistogramBin& bin : run.bins) {
        const double v = barValue(bin.value);
        maxValue = std::max(maxValue, v);
        // Bins that barValue() turns into 0 count as whole numbers here.
        integral = integral && v == std::floor(v);
    }
    double step = niceStep(maxValue / kValueTicks);
    // Whole counters get no fractional ticks: a largest value of 2 suggests a step of 0.5, which
    // is raised to 1.
    if (integral) step = std::max(step, 1.0);
    // At least one tick keeps top above 0 when there are no bins or all are empty. A largest value
    // of 150 gives step 50, 3 ticks and a top of 150.
    const int ticks = std::max(1, static_cast<int>(std::ceil(maxValue / step)));
    const double top = step * ticks;
    const double baseline = kTop + kPlotHeight;

    std::string svg;
    svg.reserve(1024 + run.bins.size() * 160);
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" width=\"" + std::to_string(kBarChartWidth) +
           "\" height=\"" + std::to_string(kBarChartHeight) + "\" viewBox=\"0 0 " + std::to_string(kBarChartWidth) +
           " " + std::to_string(kBarChartHeight) + "\" role=\"img\" aria-label=\"" + name + " histogram\">\n";
    svg += "<text class=\"title\" x=\"" + num(kLeft) + "\" y=\"18\">" + name + "</text>\n";

    // Value axis: grid lines and round ticks from 0 to the top.
    for (int i = 0; i <= ticks; ++i) {
        // SVG's y grows downward, so higher values are subtracted from the baseline.
        const double y = baseline - kPlotHeight * i / ticks;
        svg += "<line class=\"grid\" x1=\"" + num(kLeft) + "\" y1=\"" + num(y) + "\" x2=\"" + num(kLeft + kPlotWidth) +
               "\" y2=\"" + num(y) + "\"/>";
        svg += "<text class=\"tick\" text-anchor=\"end\" x=\"" + num(kLeft - 6) + "\" y=\"" + num(y + 4) + "\">" +
               compactNumber(step * i) + "</text>\n";
    }

    const std::size_t n = run.bins.size();
    const double slot = n > 0 ? kPlotWidth / static_cast<double>(n) : kPlotWidth;
    // Slots narrower than 4 units get no gap, so that thin bars keep their full width. The plot is
    // 464 wide, so gaps end above 116 bins.
    const double gap = slot >= 4 ? slot * 0.15 : 0;
    // Rounds up so that the labels never exceed kMaxBinLabels: 100 bins give 7, hence 15 labels.
    const std::size_t labelEvery = n > kMaxBinLabels ? (n + kMaxBinLabels - 1) / kMaxBinLabels : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const HistogramBin& bin = run.bins[i];
        const double height = top > 0 ? kPlotHeight * barValue(bin.value) / top : 0;
        const double x = kLeft + slot * static_cast<double>(i);
        svg += "<rect class=\"bar\" x=\"" + num(x + gap / 2) + "\" y=\"" + num(baseline - height) + "\" width=\"" +
               num(slot - gap) + "\" height=\"" + num(height) + "\"><title>" + name + "_" + std::to_string(bin.index) +
               ": " + escapeHtml(scalarText(bin.value)) + "</title></rect>";
        // Goes by position in the run, while the text shown is the bin's own index.
        if (i % labelEvery == 0) {
            svg += "<text class=\"tick\" text-anchor=\"middle\" x=\"" + num(x + slot / 2) + "\" y=\"" +
                   num(baseline + 14) + "\">" + std::to_string(bin.index) + "</text>";
        }
        svg += '\n';
    }

    svg += "<line class=\"axis\" x1=\"" + num(kLeft) + "\" y1=\"" + num(baseline) + "\" x2=\"" +
           num(kLeft + kPlotWidth) + "\" y2=\"" + num(baseline) + "\"/>";
    svg += "<line class=\"axis\" x1=\"" + num(kLeft) + "\" y1=\"" + num(kTop) + "\" x2=\"" + num(kLeft) + "\" y2=\"" +
           num(baseline) + "\"/>\n";
    svg += "<text class=\"axis-name\" text-anchor=\"middle\" x=\"" + num(kLeft + kPlotWidth / 2) + "\" y=\"" +
           num(kBarChartHeight - 8) + "\">bin (" + name + "_N)</text>\n";
    svg += "<text class=\"axis-name\" text-anchor=\"middle\" transform=\"translate(14 " + num(kTop + kPlotHeight / 2) +
           ") rotate(-90)\">count</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace tools
