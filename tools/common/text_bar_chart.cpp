/*
 * Renders rows of label, value and a bar of marks as plain text for a given width.
 * renderBarChart() formats every cell first to learn the column widths and the largest value, then
 * writes the rows with the bars filling what width is left. renderHistogramRun() turns a stretch
 * of dictionary entries into such rows and a title.
 */
#include "tools/common/text_bar_chart.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/common/text_output.hpp"

namespace tools {
namespace {

constexpr std::size_t kRowStep = 2;
constexpr char kMark = '#';

// A bar's length: the share of the largest value, rounded, at least one mark
// for anything above 0. Negative values and NaN draw nothing.
std::size_t barLength(double value, double largest, std::size_t room) {
    // The negated tests also catch NaN, which must not reach the rounding below.
    if (!(value > 0) || !(largest > 0) || room == 0) return 0;
    const double share = std::min(value / largest, 1.0);
    const auto length = static_cast<std::size_t>(std::llround(share * static_cast<double>(room)));
    // A value of 1 against a largest of 1000 in 60 columns rounds to 0 marks and is raised to 1,
    // so it still differs from zero.
    return std::clamp<std::size_t>(length, 1, room);
}

}  // namespace

std::string renderBarChart(std::string_view title, std::span<const ChartRow> rows, std::size_t indent,
                           std::size_t columns) {
    std::vector<std::string> labels;
    std::vector<std::string> values;
    labels.reserve(rows.size());
    values.reserve(rows.size());
    std::size_t labelWidth = 0;
    std::size_t valueWidth = 0;
    double largest = 0;
    for (const ChartRow& row : rows) {
        // A value that is not a number shows as "-", takes no part in the scale and gets no bar.
        values.push_back(row.value.isNumber() ? scalarText(row.value) : std::string("-"));
        labels.push_back(scalarText(pv::String(row.label)));
        labelWidth = std::max(labelWidth, labels.back().size());
        valueWidth = std::max(valueWidth, values.back().size());
        if (row.value.isNumber()) largest = std::max(largest, row.value.asF64());
    }
    // label, a space, value, " |", bar
    const std::size_t fixed = indent + kRowStep + labelWidth + 1 + valueWidth + 2;
    // The test keeps the unsigned subtraction from wrapping. Without room the rows still show
    // label and value, with no bar.
    const std::size_t room = columns > fixed ? columns - fixed : 0;

    std::string out(indent, ' ');
    // Keys come from the device: shown the way every other text is.
    out += scalarText(pv::String(title));
    out += '\n';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.append(indent + kRowStep, ' ');
        // labelWidth is the largest of these sizes, so the padding cannot go below zero; the same
        // holds for the values.
        out.append(labelWidth - labels[i].size(), ' ');
        out += labels[i];
        out += ' ';
        out.append(valueWidth - values[i].size(), ' ');
        out += values[i];
        out += " |";
        const double value = rows[i].value.isNumber() ? rows[i].value.asF64() : 0;
        out.append(barLength(value, largest, room), kMark);
        out += '\n';
    }
    return out;
}

std::string renderHistogramRun(std::span<const pv::Entry> entries, std::size_t first, std::size_t length,
                               std::size_t indent) {
    if (length == 0 || first >= entries.size()) return {};
    // Cuts a run that reaches past the end; first is already known to be inside, so the difference
    // is at least 1.
    length = std::min(length, entries.size() - first);
    std::vector<ChartRow> rows;
    rows.reserve(length);
    for (std::size_t i = first; i < first + length; ++i) {
        const std::optional<HistogramKey> key = histogramKey(entries[i].first);
        // A key that does not parse as a histogram key is labelled with its full name.
        rows.push_back({key ? std::to_string(key->index) : entries[i].first.str(), entries[i].second});
    }
    // "ECBins_0..99": the keys as they stand, short enough for the chart's width.
    const std::optional<HistogramKey> head = histogramKey(entries[first].first);
    const std::optional<HistogramKey> tail = histogramKey(entries[first + length - 1].first);
    // The prefix comes from the first key alone, so the entries should share one. If either end
    // does not parse, the first key is the title.
    const std::string title = head && tail ? std::string(head->prefix) + std::to_string(head->index) + ".." +
                                                 std::to_string(tail->index) + ":"
                                           : entries[first].first + ":";
    return renderBarChart(title, rows, indent);
}

}  // namespace tools
