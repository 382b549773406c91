#include "tools/common/warnings.hpp"

namespace tools {

void Warnings::add(std::string_view text) {
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    // One printable line: what went wrong may name a path or a word from
    // the device, which must not drive the terminal.
    std::string safe;
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r' || c == '\t') {
            safe += ' ';
        } else if (u < 0x20 || u == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            safe += "\\x";
            safe += kHex[u >> 4];
            safe += kHex[u & 15];
        } else {
            safe += c;
        }
    }
    line = std::move(safe);
    if (printer_) printer_((tool_.empty() ? std::string() : tool_ + ": ") + "warning: " + line);
    items_.push_back(std::move(line));
}

}  // namespace tools
