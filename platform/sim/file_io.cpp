/*
 * Writes whole buffers to a descriptor and reads size-capped files through the platform's
 * regular-file reader.
 */
#include "platform/sim/file_io.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/safe_files.hpp"

namespace sim {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write drops only what was written: 4 of 10 bytes leaves 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

diag::Result<std::string> readWholeFile(const std::filesystem::path& path, std::uint64_t maxSize) {
    return platform::files::readRegularFile(path.string(), maxSize);
}

}  // namespace sim
