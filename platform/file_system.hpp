// File-system statistics: the size of the volume that holds a path, as the
// standard statistics call gives it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileSystemStatistics {
    std::uint64_t blockCount;  // total blocks of the volume
    std::uint64_t blockSize;   // bytes per block, the unit of blockCount
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // What the current platform hands out when it lacks this service.
    static FileSystem& standIn();
    // False, leaving `out` as it was, when the volume cannot be asked.
    virtual bool statistics(const std::string& path, FileSystemStatistics& out) = 0;
};

}  // namespace platform
