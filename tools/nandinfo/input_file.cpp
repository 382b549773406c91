#include "tools/nandinfo/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/safe_files.hpp"
#include "platform/sim/unique_fd.hpp"

namespace tools {
namespace {

InputFile failed(const std::string& path, const std::string& what) {
    InputFile out;
    out.problem = "cannot read " + path + ": " + what;
    return out;
}

std::string tooLarge(const std::string& path, std::uint64_t maxBytes) {
    return path + " is larger than " + std::to_string(maxBytes) + " bytes, the most a decoder can be passed";
}

}  // namespace

InputFile readInputFile(const std::string& path, std::uint64_t maxBytes) {
    // Opened without blocking, so a named pipe cannot hold the tool up, and
    // only a regular file is read: its size is known, and checked, before
    // anything is read.
    const sim::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return failed(path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return failed(path, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) {
        return failed(path, "is " + platform::files::describeFileType(info.st_mode) + ", not a regular file");
    }

    InputFile out;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        out.problem = tooLarge(path, maxBytes);
        return out;
    }
    out.bytes.reserve(static_cast<std::size_t>(size));
    // The file may grow while it is read: the limit holds for what is read.
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(path, std::strerror(errno));
        }
        if (n == 0) break;
        if (static_cast<std::uint64_t>(n) > maxBytes - out.bytes.size()) {
            out.bytes.clear();
            out.problem = tooLarge(path, maxBytes);
            return out;
        }
        out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    }
    return out;
}

}  // namespace tools
