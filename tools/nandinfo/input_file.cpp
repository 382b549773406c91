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

diag::Status failed(const std::string& path, diag::Reason reason, const std::string& what) {
    return diag::Status::described(reason, {}, "cannot read " + path + ": " + what);
}

diag::Status failedCall(const std::string& path, int err) {
    return failed(path, err == ENOENT ? diag::Reason::NotFound : diag::Reason::Failed, std::strerror(err));
}

diag::Status tooLarge(const std::string& path, std::uint64_t maxBytes) {
    return diag::Status::described(
        diag::Reason::BadInput, {},
        path + " is larger than " + std::to_string(maxBytes) + " bytes, the most a decoder can be passed");
}

}  // namespace

diag::Result<InputFile> readInputFile(const std::string& path, std::uint64_t maxBytes) {
    // Opened without blocking, so a named pipe cannot hold the tool up, and
    // only a regular file is read: its size is known, and checked, before
    // anything is read.
    const sim::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return failedCall(path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failedCall(path, errno);
    if (S_ISDIR(info.st_mode)) return failed(path, diag::Reason::BadInput, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) {
        return failed(path, diag::Reason::BadInput,
                      "is " + platform::files::describeFileType(info.st_mode) + ", not a regular file");
    }

    InputFile out;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) return tooLarge(path, maxBytes);
    out.bytes.reserve(static_cast<std::size_t>(size));
    // The file may grow while it is read: the limit holds for what is read.
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failedCall(path, errno);
        }
        if (n == 0) break;
        if (static_cast<std::uint64_t>(n) > maxBytes - out.bytes.size()) return tooLarge(path, maxBytes);
        out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    }
    return out;
}

}  // namespace tools
