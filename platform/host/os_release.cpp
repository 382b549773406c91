/*
 * Walks the text line by line and collects the pairs whose key passes validKey() and whose value
 * passes unquote(); a line that fails is dropped and the walk goes on.
 */
#include "platform/host/os_release.hpp"

#include "platform/host/text_values.hpp"

namespace host {
namespace {

bool validKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// The value of one line; false when its quotes do not close.
bool unquote(std::string_view raw, std::string& out) {
    out.clear();
    if (raw.empty()) return true;
    const char quote = raw.front();
    if (quote != '"' && quote != '\'') {
        out.assign(raw);
        return true;
    }
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        // The closing quote must end the line: "ab" gives ab, while "ab"c is refused.
        if (c == quote) return i + 1 == raw.size();
        // The character after the backslash is taken as it stands, so \" does not close the value
        // and \n gives a plain n.
        if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
            out.push_back(raw[++i]);
            continue;
        }
        out.push_back(c);
    }
    return false;
}

}  // namespace

std::map<std::string, std::string, std::less<>> parseOsRelease(std::string_view text) {
    std::map<std::string, std::string, std::less<>> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // The key is not trimmed, so a blank before the "=" makes validKey() refuse the line.
        const std::string_view key = line.substr(0, eq);
        std::string value;
        if (!validKey(key) || !unquote(line.substr(eq + 1), value)) continue;
        // When a key is repeated, the last accepted line wins.
        out.insert_or_assign(std::string(key), std::move(value));
    }
    return out;
}

}  // namespace host
