// Numbers and words from the one-line text files of sysfs and procfs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The text without the blanks and line ends around it.
std::string_view trimmed(std::string_view text);
// A whole decimal (or 0x hexadecimal) number, blanks around it allowed.
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
// Words split at blanks.
std::vector<std::string_view> words(std::string_view text);

}  // namespace host
