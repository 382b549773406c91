// Where a profile's files come from: the folder beside a profile file, or the
// default device compiled into the tools.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/driver.hpp"

namespace sim {

// Reads paths relative to `directory`; a path that is absolute, climbs out
// with "..", or leads outside the folder through a link is refused.
FileReader directoryFileReader(std::string directory);
// Reads the files of devices/default by name.
FileReader embeddedFileReader();
// The text of one of those files where it lies in the program, or none.
std::optional<std::string_view> embeddedFile(std::string_view name) noexcept;
// The NotFound status a reader gives for a file it does not have.
diag::Status noSuchFile();

}  // namespace sim
