/*
 * Renders dictionaries as HTML tables, either one entry per row or several units side by side.
 * Both builders fall back to a short paragraph when there is nothing to list, and both put values
 * through appendCell, which takes its text from cellText and escapes it. The side-by-side table
 * takes two passes: one collects units and counter names, the other writes the grid.
 */
#include "tools/common/html_tables.hpp"

#include <unordered_set>
#include <vector>

#include "pv/json.hpp"
#include "tools/common/html_escape.hpp"
#include "tools/common/text_output.hpp"

namespace tools {
namespace {

constexpr std::string_view kMissing = "\xE2\x80\x94";  // em dash

void appendCell(std::string& out, const pv::Value& value) {
    // The page's stylesheet aligns cells of class num to the right.
    out += value.isNumber() ? "<td class=\"num\">" : "<td>";
    appendEscapedHtml(out, cellText(value));
    out += "</td>";
}

}  // namespace

std::string cellText(const pv::Value& value) {
    if (value.isNone()) return {};
    if (value.isArray() || value.isDictionary()) return pv::toJson(value);
    return scalarText(value);
}

std::string htmlKeyValueTable(const pv::Value& dictionary, std::string_view stripPrefix) {
    if (!dictionary.isDictionary() || dictionary.count() == 0) return "<p class=\"none\">none</p>\n";
    std::string out = "<table class=\"kv\">\n";
    for (const auto& [key, value] : dictionary.entries()) {
        std::string_view label = key;
        // A key equal to the prefix is left whole, as stripping it would leave an empty label.
        if (!stripPrefix.empty() && label.starts_with(stripPrefix) && label.size() > stripPrefix.size())
            label.remove_prefix(stripPrefix.size());
        out += "<tr><th>";
        appendEscapedHtml(out, label);
        out += "</th>";
        appendCell(out, value);
        out += "</tr>\n";
    }
    out += "</table>\n";
    return out;
}

std::string htmlColumnsTable(const pv::Value& columns, std::string_view columnLabel) {
    // These hold pointers and views into columns, not copies, so they are valid only while it
    // lives unchanged.
    std::vector<const pv::Entry*> units;
    std::vector<std::string_view> rows;
    std::unordered_set<std::string_view> seen;
    if (columns.isDictionary()) {
        for (const auto& entry : columns.entries()) {
            if (!entry.second.isDictionary()) continue;
            units.push_back(&entry);
            for (const auto& counter : entry.second.entries()) {
                // The set filters repeats while the vector keeps the order: units with counters a,
                // c and b, a give rows a, c, b.
                if (seen.insert(counter.first).second) rows.push_back(counter.first);
            }
        }
    }
    if (units.empty()) return "<p class=\"none\">none</p>\n";

    std::string out = "<table class=\"columns\">\n<thead><tr><th>counter</th>";
    for (const auto* unit : units) {
        out += "<th class=\"num\">";
        appendEscapedHtml(out, columnLabel);
        out += ' ';
        appendEscapedHtml(out, unit->first);
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (const std::string_view row : rows) {
        out += "<tr><th>";
        appendEscapedHtml(out, row);
        out += "</th>";
        for (const auto* unit : units) {
            // Testing for the key first keeps an absent counter apart from one present without a
            // value, which gets an ordinary empty cell.
            if (unit->second.contains(row)) {
                appendCell(out, unit->second.get(row));
            } else {
                out += "<td class=\"num missing\">";
                out += kMissing;
                out += "</td>";
            }
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    return out;
}

}  // namespace tools
