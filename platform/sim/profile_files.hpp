// Where a profile's files come from: the folder beside a profile file, or the
// default device compiled into the tools.
#pragma once

#include <string>

#include "platform/sim/driver.hpp"

namespace sim {

// Reads paths relative to `directory`; a path that is absolute, climbs out
// with "..", or leads outside the folder through a link is refused.
FileReader directoryFileReader(std::string directory);
// Reads the files of devices/default by name.
FileReader embeddedFileReader();

}  // namespace sim
