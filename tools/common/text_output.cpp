/*
 * Turns an Outcome into text for people: the headline, then the result, then the error line. The
 * result key picks report blocks, the two-column reporter list or the general form. Nested values
 * are written by mutual recursion: appendBlock hands dictionaries to appendDictionary and array
 * elements to appendItem, and both come back to it with a deeper indent. The block helpers append
 * whole lines, newline included, to a string passed by reference, and the text of string values
 * goes through appendSafe on its way there.
 */
#include "tools/common/text_output.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pv/json.hpp"
#include "tools/common/text_bar_chart.hpp"

namespace tools {
namespace {

// Has to equal the width of "- ": appendItem writes the dash in place of one step of indentation,
// and nested lines would not line up under it with another value.
constexpr std::size_t kStep = 2;
// A nested array longer than this shows its first kFoldShown elements and
// how many more there are; the JSON output keeps them all.
constexpr std::size_t kFoldAbove = 10;
constexpr std::size_t kFoldShown = 5;

bool isContainer(const pv::Value& v) noexcept { return v.isArray() || v.isDictionary(); }

// A trailing newline is enough: "ok\n" counts as multi-line and is shown as a block after "|".
bool isMultiLine(const pv::Value& v) { return v.isString() && v.str().find('\n') != std::string::npos; }

// Newline and tab are kept, so a caller that indents line by line has to split the text first, as
// appendLines does. An ESC byte becomes the four characters \x1b.
void appendSafe(std::string& out, std::string_view text) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20 and UTF-8 text would turn
    // into escapes; as unsigned they pass unchanged.
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
}

// A final newline ends the last line instead of starting an empty one: "a\nb\n" gives two lines.
// Empty text writes nothing.
void appendLines(std::string& out, std::string_view text, std::size_t indent) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        out.append(indent, ' ');
        appendSafe(out, line);
        out += '\n';
        // The last line has no newline after it. Going on would add 1 to npos, which wraps to 0,
        // so nothing would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

void appendBlock(std::string& out, const pv::Value& value, std::size_t indent);

// One element of an array as a "- " item; a nested container's first line
// follows the dash and the rest line up under it.
void appendItem(std::string& out, const pv::Value& element, std::size_t indent) {
    // An empty container has no lines to nest; scalarText shows it as "{}" or "[]" beside the
    // dash.
    if (!isContainer(element) || element.count() == 0) {
        out.append(indent, ' ');
        out += "- ";
        if (isMultiLine(element)) {
            out += "|\n";
            appendLines(out, element.str(), indent + kStep);
        } else {
            out += scalarText(element);
            out += '\n';
        }
        return;
    }
    std::string nested;
    appendBlock(nested, element, indent + kStep);
    // The nested block starts indented; the dash takes the place of its
    // first indentation.
    out.append(indent, ' ');
    out += "- ";
    // With indent 4 the nested block starts with six spaces. They are skipped here, and the four
    // spaces and the dash written above fill the same six columns.
    out.append(nested, indent + kStep, std::string::npos);
}

// Works in two passes, because the padding of the first line already depends on the widest key.
void appendDictionary(std::string& out, const pv::Value& dict, std::size_t indent) {
    const std::span<const pv::Entry> entries = dict.entries();
    // Histogram runs become charts; the other keys line up among themselves.
    std::vector<std::size_t> runs(entries.size(), 0);
    // Measured on the escaped key, since that is what gets printed.
    std::size_t width = 0;
    for (std::size_t i = 0; i < entries.size();) {
        // The length is kept at the run's first index and the positions it covers stay 0, so the
        // second loop can make the same jumps.
        runs[i] = histogramRunLength(entries, i);
        if (runs[i] > 0) {
            i += runs[i];
            continue;
        }
        width = std::max(width, scalarText(pv::String(entries[i].first)).size());
        ++i;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (runs[i] > 0) {
            out += renderHistogramRun(entries, i, runs[i], indent);
            // The loop's own ++i adds the last step: a run of 100 at index 3 moves i to 102, then
            // to 103.
            i += runs[i] - 1;
            continue;
        }
        const auto& [key, value] = entries[i];
        const std::string name = scalarText(pv::String(key));
        out.append(indent, ' ');
        out += name;
        out += ':';
        if (isContainer(value) && value.count() > 0) {
            out += '\n';
            appendBlock(out, value, indent + kStep);
        } else if (isMultiLine(value)) {
            out += " |\n";
            appendLines(out, value.str(), indent + kStep);
        } else {
            // Cannot underflow, as width is the maximum over these same keys. With keys "a" and
            // "model" width is 5: "a:" gets five spaces, "model:" one, and both values start in
            // the same column.
            out.append(width - name.size() + 1, ' ');
            out += scalarText(value);
            out += '\n';
        }
    }
}

void appendBlock(std::string& out, const pv::Value& value, std::size_t indent) {
    if (value.isDictionary() && value.count() > 0) {
        appendDictionary(out, value, indent);
    } else if (value.isArray() && value.count() > 0) {
        const std::vector<pv::Value>& elements = value.elements();
        // Ten elements are all shown; eleven give five items and "... (6 more)".
        const std::size_t shown = elements.size() > kFoldAbove ? kFoldShown : elements.size();
        for (std::size_t i = 0; i < shown; ++i) appendItem(out, elements[i], indent);
        if (shown < elements.size()) {
            out.append(indent, ' ');
            out += "... (" + std::to_string(elements.size() - shown) + " more)\n";
        }
    } else {
        out.append(indent, ' ');
        out += scalarText(value);
        out += '\n';
    }
}

}  // namespace

// A non-empty container reaches the last branch and is shown as its JSON text. Strings keep their
// newlines, so callers that indent test isMultiLine first.
std::string scalarText(const pv::Value& value) {
    if (value.isNone() || value.isNull()) return "null";
    if (value.isBool()) return value.asBool() ? "true" : "false";
    if (value.isNumber()) return pv::toJson(value);
    if (value.isData()) return pv::base64Encode(value.bytes());
    if (value.isDate()) return pv::formatIsoDate(value.dateSeconds());
    if (value.isDictionary() && value.count() == 0) return "{}";
    if (value.isArray() && value.count() == 0) return "[]";
    std::string out;
    if (value.isString()) {
        appendSafe(out, value.str());
    } else {
        appendSafe(out, pv::toJson(value));
    }
    return out;
}

// Elements of a top-level array are written here without dashes and without folding, however many
// there are. An empty array goes on to appendBlock and prints "[]".
std::string renderTextValue(const pv::Value& value) {
    std::string out;
    if (value.isNone()) return out;
    if (value.isArray() && value.count() > 0) {
        // One non-empty container puts a blank line between all the elements, scalars included;
        // [1, 2] prints as two adjacent lines.
        const bool blocks = std::any_of(value.elements().begin(), value.elements().end(),
                                        [](const pv::Value& e) { return isContainer(e) && e.count() > 0; });
        bool first = true;
        for (const pv::Value& element : value.elements()) {
            if (blocks && !first) out += '\n';
            first = false;
            if (isMultiLine(element)) {
                appendLines(out, element.str(), 0);
            } else {
                appendBlock(out, element, 0);
            }
        }
        return out;
    }
    if (value.isString()) {
        // A text result (a rendered snapshot) is shown as it is.
        appendSafe(out, value.str());
        // An empty string therefore prints one blank line, whereas a none value prints nothing.
        if (out.empty() || out.back() != '\n') out += '\n';
        return out;
    }
    appendBlock(out, value, 0);
    return out;
}

std::string renderTextReports(const pv::Value& reports) {
    if (!reports.isArray()) return renderTextValue(reports);
    std::string out;
    bool first = true;
    for (const pv::Value& report : reports.elements()) {
        if (!first) out += '\n';
        first = false;
        if (!report.isDictionary()) {
            out += renderTextValue(report);
            continue;
        }
        const pv::Value type = report.get("type");
        const pv::Value identifier = report.get("identifier");
        const pv::Value reporter = report.get("reporter");
        // Type "disk", identifier "0", reporter "R" and present true give "disk:0 (R, present)".
        // An identifier that is not a string is left out.
        std::string heading = type.isString() ? type.str() : std::string("(no type)");
        if (identifier.isString()) heading += ":" + identifier.str();
        heading += reporter.isString() ? " (" + reporter.str() : std::string(" (no reporter");
        heading += report.get("present").asBool() ? ", present)" : ", not present)";
        out += scalarText(pv::String(heading));
        out += '\n';
        const pv::Value attributes = report.get("attributes");
        // Caught here because appendBlock would print "{}". Attributes that are none leave the
        // heading alone.
        if (attributes.isDictionary() && attributes.count() == 0) {
            out.append(kStep, ' ');
            out += "(no attributes)\n";
        } else if (!attributes.isNone()) {
            appendBlock(out, attributes, kStep);
        }
    }
    return out;
}

// diagreport --list: the name to type, then its class, in two columns.
std::string renderTextReporterList(const pv::Value& list) {
    std::size_t width = 0;
    for (const pv::Value& row : list.elements()) width = std::max(width, row.get("component").str().size());
    std::string out;
    for (const pv::Value& row : list.elements()) {
        std::string line = row.get("component").str();
        // The longest name gets two spaces and shorter ones more: next to "battery", "disk" gets
        // five.
        line.append(width + 2 - line.size(), ' ');
        line += row.get("reporter").str();
        appendSafe(out, line);
        out += '\n';
    }
    return out;
}

std::string renderTextOutput(const Outcome& outcome) {
    std::string out;
    if (!outcome.headline.empty()) {
        appendSafe(out, outcome.headline);
        out += '\n';
    }
    if (outcome.resultKey == "reports") {
        out += renderTextReports(outcome.result);
    } else if (outcome.resultKey == "reporters") {
        out += renderTextReporterList(outcome.result);
    } else {
        out += renderTextValue(outcome.result);
    }
    if (outcome.error) {
        out += "error: ";
        appendSafe(out, *outcome.error);
        out += '\n';
    }
    return out;
}

}  // namespace tools
