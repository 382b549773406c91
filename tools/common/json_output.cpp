#include "tools/common/json_output.hpp"

#include <string_view>

namespace tools {
namespace {

constexpr int kIndent = 2;

// A member value written at the envelope's first level: its own lines after
// the first move in by one level. JSON text never holds a raw newline inside
// a string, so every newline is a line break of the layout.
void appendMemberText(std::string& out, bool& first, std::string_view key, const std::string& text) {
    out += first ? "\n" : ",\n";
    first = false;
    out.append(kIndent, ' ');
    out += pv::toJson(pv::String(key));
    out += ": ";
    // Line by line: each newline gets the indent after it.
    std::size_t start = 0;
    for (std::size_t newline = text.find('\n'); newline != std::string::npos; newline = text.find('\n', start)) {
        out.append(text, start, newline + 1 - start);
        out.append(kIndent, ' ');
        start = newline + 1;
    }
    out.append(text, start, std::string::npos);
}

void appendMember(std::string& out, bool& first, std::string_view key, const pv::Value& value, pv::JsonForm form) {
    appendMemberText(out, first, key, pv::toJson(value, {form, kIndent}));
}

}  // namespace

std::string renderJsonOutput(const ToolIdentity& tool, const Outcome& outcome, pv::JsonForm form) {
    std::string out = "{";
    bool first = true;
    appendMember(out, first, "format_version", pv::I64(kFormatVersion), pv::JsonForm::json);
    appendMember(out, first, "tool",
                 pv::Dictionary({{"name", pv::String(tool.name)}, {"version", pv::String(tool.version)}}),
                 pv::JsonForm::json);
    std::optional<std::string> error = outcome.error;
    if (!outcome.result.isNone()) {
        // A result too deep to write is left out and said so, never cut short.
        const diag::Result<std::string> result = pv::writeJson(outcome.result, {form, kIndent});
        if (result) {
            appendMemberText(out, first, outcome.resultKey, *result);
        } else if (!error) {
            // "result/0/0/...: nesting ...": the pointer goes on from the member's name.
            const diag::Status& why = result.status();
            error = outcome.resultKey + why.pointer() + ": " + why.detail();
        }
    }
    if (outcome.health) {
        appendMember(out, first, "verdict", pv::String(verdictName(judgeHealth(*outcome.health))), pv::JsonForm::json);
        appendMember(out, first, "health_figures", healthFiguresValue(*outcome.health), pv::JsonForm::json);
    }
    if (error) appendMember(out, first, "error", pv::String(*error), pv::JsonForm::json);
    pv::Value warnings = pv::Array();
    for (const std::string& warning : outcome.warnings) warnings.append(pv::String(warning));
    appendMember(out, first, "warnings", warnings, pv::JsonForm::json);
    out += "\n}\n";
    return out;
}

}  // namespace tools
