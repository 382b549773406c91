// The file a decoder command reads, whole, from the path named on the command
// line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct InputFile {
    std::vector<std::uint8_t> bytes;
    // Empty when the bytes were read; otherwise one line naming the file and
    // what is wrong, for the usage error the command reports.
    std::string problem;
};

// Reads all of `path`. A file larger than `maxBytes` is refused before it is
// read (or, for a pipe or device, as soon as it runs past the limit).
InputFile readInputFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace tools
