#include "tools/common/json_output.hpp"

#include <string_view>

namespace tools {
namespace {

constexpr int kIndent = 2;

// A member value written at the envelope's first level: its own lines after
// the first move in by one level. JSON text never holds a raw newline inside
// a string, so every newline is a line break of the layout.
void appendMember(std::string& out, bool& first, std::string_view key, const pv::Value& value,
                  pv::JsonForm form) {
    out += first ? "\n" : ",\n";
    first = false;
    out.append(kIndent, ' ');
    out += pv::toJson(pv::String(key));
    out += ": ";
    const std::string text = pv::toJson(value, {form, kIndent});
    for (char c : text) {
        out += c;
        if (c == '\n') out.append(kIndent, ' ');
    }
}

}  // namespace

std::string renderJsonOutput(const ToolIdentity& tool, const Outcome& outcome, pv::JsonForm form) {
    std::string out = "{";
    bool first = true;
    appendMember(out, first, "format_version", pv::I64(kFormatVersion), pv::JsonForm::json);
    appendMember(out, first, "tool",
                 pv::Dictionary({{"name", pv::String(tool.name)}, {"version", pv::String(tool.version)}}),
                 pv::JsonForm::json);
    if (!outcome.result.isNone()) appendMember(out, first, outcome.resultKey, outcome.result, form);
    if (!outcome.error.empty()) appendMember(out, first, "error", pv::String(outcome.error), pv::JsonForm::json);
    out += "\n}\n";
    return out;
}

}  // namespace tools
