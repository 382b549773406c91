#include "platform/sim/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/safe_files.hpp"
#include "platform/sim/unique_fd.hpp"

namespace sim {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error, std::uint64_t maxSize) {
    return platform::files::readRegularFile(path.string(), bytes, error, maxSize);
}

bool writeFileAtomically(const std::filesystem::path& directory, std::string_view fileName, std::string_view bytes,
                         std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        error = "cannot create \"" + directory.string() + "\": " + ec.message();
        return false;
    }
    UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        error = "cannot open \"" + directory.string() + "\": " + errnoText(errno);
        return false;
    }
    std::string why;
    if (!platform::files::replaceFileAt(folder.get(), std::string(fileName), bytes, why, 0600)) {
        error = "\"" + (directory / std::string(fileName)).string() + "\": " + why;
        return false;
    }
    return true;
}

}  // namespace sim
