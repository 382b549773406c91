// The file a decoder command reads, whole, from the path named on the command
// line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace tools {

struct InputFile {
    std::vector<std::uint8_t> bytes;
};

// Reads all of `path`, which must be a regular file: a named pipe, device or
// socket is refused without waiting on it, and a file larger than `maxBytes`
// is refused before it is read. A failure's message is one line naming the
// file and what is wrong, for the usage error the command reports.
diag::Result<InputFile> readInputFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace tools
