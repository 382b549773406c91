// Reader of /etc/os-release: KEY=VALUE lines, values bare or in single or
// double quotes (backslash escapes in double quotes), "#" comments. Lines that
// do not fit are skipped, as the file's readers are told to.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace host {

std::map<std::string, std::string, std::less<>> parseOsRelease(std::string_view text);

}  // namespace host
