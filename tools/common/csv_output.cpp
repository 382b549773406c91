/*
 * Builds the CSV text by walking a result tree depth first. The path grows as the walk descends,
 * and a row is appended to one shared string at each scalar or empty container. Paths stay raw
 * during the recursion and are quoted only when a row is written. The header comes first, even
 * when no rows follow.
 */
#include "tools/common/csv_output.hpp"

#include "tools/common/text_output.hpp"

namespace tools {
namespace {

std::string field(std::string_view text) {
    // Quoting also doubles each inner quote, so a"b becomes "a""b"; an empty text passes through
    // bare.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string typeName(const pv::Value& value) {
    if (value.isNumber()) return std::string(pv::numberTypeName(value.numberType()));
    if (value.isString()) return "string";
    if (value.isBool()) return "bool";
    if (value.isData()) return "data";
    if (value.isDate()) return "date";
    if (value.isArray()) return "array";
    if (value.isDictionary()) return "dictionary";
    return "null";
}

void addRow(std::string& out, const std::string& key, const pv::Value& value, const std::string& text) {
    out += field(key);
    out += ',';
    out += typeName(value);
    out += ',';
    out += field(text);
    out += '\n';
}

std::string child(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "/" + std::string(name);
}

void flatten(std::string& out, const std::string& path, const pv::Value& value) {
    if (value.isDictionary() && value.count() > 0) {
        for (const auto& [key, member] : value.entries()) flatten(out, child(path, key), member);
    } else if (value.isArray() && value.count() > 0) {
        // An array [5, {}] under key a gives a row a/0 with 5 and a row a/1 of type dictionary
        // with no text; a itself gets no row.
        const std::vector<pv::Value>& elements = value.elements();
        for (std::size_t i = 0; i < elements.size(); ++i) flatten(out, child(path, std::to_string(i)), elements[i]);
    } else if (value.isDictionary() || value.isArray()) {
        addRow(out, path.empty() ? "result" : path, value, "");
    } else {
        addRow(out, path.empty() ? "result" : path, value, scalarText(value));
    }
}

}  // namespace

std::string renderCsvOutput(const Outcome& outcome) {
    std::string out = "key,type,value\n";
    if (!outcome.result.isNone()) flatten(out, "", outcome.result);
    return out;
}

}  // namespace tools
