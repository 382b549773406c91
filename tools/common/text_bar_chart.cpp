#include "tools/common/text_bar_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/common/text_output.hpp"

namespace tools {
namespace {

constexpr std::size_t kRowStep = 2;
constexpr char kMark = '#';

constexpr std::array<std::string_view, 4> kHistogramSuffixes = {"Bins", "Histo", "Hist", "Histogram"};
constexpr std::array<std::string_view, 2> kHistogramNames = {"gracefulBootTimeLogMs", "ungracefulBootTimeLogMs"};

bool sameIgnoringFirstCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a.front()) == lower(b.front()) && a.substr(1) == b.substr(1);
}

bool isHistogramName(std::string_view name) {
    if (name.empty()) return false;
    for (std::string_view suffix : kHistogramSuffixes) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
    }
    return std::any_of(kHistogramNames.begin(), kHistogramNames.end(),
                       [name](std::string_view known) { return sameIgnoringFirstCase(name, known); });
}

// A bar's length: the share of the largest value, rounded, at least one mark
// for anything above 0. Negative values and NaN draw nothing.
std::size_t barLength(double value, double largest, std::size_t room) {
    if (!(value > 0) || !(largest > 0) || room == 0) return 0;
    const double share = std::min(value / largest, 1.0);
    const auto length = static_cast<std::size_t>(std::llround(share * static_cast<double>(room)));
    return std::clamp<std::size_t>(length, 1, room);
}

}  // namespace

std::optional<HistogramKey> histogramKey(std::string_view key) {
    std::size_t digits = 0;
    while (digits < key.size() && key[key.size() - 1 - digits] >= '0' && key[key.size() - 1 - digits] <= '9') ++digits;
    // Nine digits at most keep the index exact in any size_t.
    if (digits == 0 || digits > 9 || digits == key.size()) return std::nullopt;
    const std::string_view number = key.substr(key.size() - digits);
    if (number.size() > 1 && number.front() == '0') return std::nullopt;
    const std::string_view prefix = key.substr(0, key.size() - digits);
    std::string_view name = prefix;
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.ends_with('_')) name.remove_suffix(1);
    if (!isHistogramName(name)) return std::nullopt;
    std::size_t index = 0;
    for (char c : number) index = index * 10 + static_cast<std::size_t>(c - '0');
    return HistogramKey{prefix, index};
}

std::size_t histogramRunLength(std::span<const std::pair<std::string, pv::Value>> entries, std::size_t first) {
    if (first >= entries.size() || !entries[first].second.isNumber()) return 0;
    const std::optional<HistogramKey> start = histogramKey(entries[first].first);
    if (!start) return 0;
    std::size_t last = start->index;
    std::size_t length = 1;
    for (std::size_t i = first + 1; i < entries.size(); ++i) {
        if (!entries[i].second.isNumber()) break;
        const std::optional<HistogramKey> next = histogramKey(entries[i].first);
        if (!next || next->prefix != start->prefix || next->index <= last) break;
        last = next->index;
        ++length;
    }
    return length >= 2 ? length : 0;
}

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
        values.push_back(row.value.isNumber() ? scalarText(row.value) : std::string("-"));
        labels.push_back(scalarText(pv::String(row.label)));
        labelWidth = std::max(labelWidth, labels.back().size());
        valueWidth = std::max(valueWidth, values.back().size());
        if (row.value.isNumber()) largest = std::max(largest, row.value.asF64());
    }
    // label, a space, value, " |", bar
    const std::size_t fixed = indent + kRowStep + labelWidth + 1 + valueWidth + 2;
    const std::size_t room = columns > fixed ? columns - fixed : 0;

    std::string out(indent, ' ');
    // Keys come from the device: shown the way every other text is.
    out += scalarText(pv::String(title));
    out += '\n';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.append(indent + kRowStep, ' ');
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

std::string renderHistogramRun(std::span<const std::pair<std::string, pv::Value>> entries, std::size_t first,
                               std::size_t length, std::size_t indent) {
    if (length == 0 || first >= entries.size()) return {};
    length = std::min(length, entries.size() - first);
    std::vector<ChartRow> rows;
    rows.reserve(length);
    for (std::size_t i = first; i < first + length; ++i) {
        const std::optional<HistogramKey> key = histogramKey(entries[i].first);
        rows.push_back({key ? std::to_string(key->index) : entries[i].first, entries[i].second});
    }
    // "ECBins_0..99": the keys as they stand, short enough for the chart's width.
    const std::optional<HistogramKey> head = histogramKey(entries[first].first);
    const std::optional<HistogramKey> tail = histogramKey(entries[first + length - 1].first);
    const std::string title = head && tail ? std::string(head->prefix) + std::to_string(head->index) + ".." +
                                                 std::to_string(tail->index) + ":"
                                           : entries[first].first + ":";
    return renderBarChart(title, rows, indent);
}

}  // namespace tools
