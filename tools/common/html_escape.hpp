// Text that goes into an HTML page. Device strings are untrusted: markup in
// them must read as text, and a page must stay valid UTF-8 whatever bytes the
// driver or the profile handed over.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// Appends `text` with & < > " ' as character references, so it is safe in
// element content and in quoted attribute values alike. Invalid UTF-8
// sequences become U+FFFD; control characters other than tab, line feed and
// carriage return are shown as \xNN, as the text output shows them.
void appendEscapedHtml(std::string& out, std::string_view text);
std::string escapeHtml(std::string_view text);

}  // namespace tools
