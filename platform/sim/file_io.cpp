#include "platform/sim/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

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

bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   std::uint64_t maxSize) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        error = errnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        error = "file is larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText(errno);
            return false;
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds regardless.
        if (out.size() + static_cast<std::uint64_t>(n) > maxSize) {
            error = "file is larger than " + std::to_string(maxSize) + " bytes";
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    bytes = std::move(out);
    return true;
}

bool writeFileAtomically(const std::filesystem::path& directory, std::string_view fileName,
                         std::string_view bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        error = "cannot create \"" + directory.string() + "\": " + ec.message();
        return false;
    }
    const std::filesystem::path target = directory / std::string(fileName);
    // A hidden name in the same folder: rename() is only atomic within one
    // file system, and the leading dot keeps readers of the folder off it.
    std::string pattern = (directory / ("." + std::string(fileName) + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd) {
        error = "cannot create a temporary file in \"" + directory.string() + "\": " + errnoText(errno);
        return false;
    }
    const std::string tempPath(name.data());
    auto failWith = [&](std::string what) {
        const int err = errno;
        fd.reset();
        ::unlink(tempPath.c_str());
        error = std::move(what) + ": " + errnoText(err);
        return false;
    };
    if (!writeAll(fd.get(), bytes)) return failWith("cannot write \"" + tempPath + "\"");
    if (::fsync(fd.get()) != 0) return failWith("cannot flush \"" + tempPath + "\"");
    if (!fd.close()) return failWith("cannot close \"" + tempPath + "\"");
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        return failWith("cannot rename \"" + tempPath + "\" to \"" + target.string() + "\"");
    }
    // Without flushing the folder the rename itself may be lost in a crash.
    UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::fsync(dir.get()) != 0) {
        error = "cannot flush \"" + directory.string() + "\": " + errnoText(errno);
        return false;
    }
    return true;
}

}  // namespace sim
