/*
 * Fetches the health log page through the controller's node and returns its raw bytes; failed
 * system calls and refusals by the drive both come back as a described status.
 */
#include "platform/host/nvme_device.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <libnvme.h>

namespace host {

namespace {

diag::Status failedCall(int err) {
    const diag::Reason reason = err == EACCES || err == EPERM ? diag::Reason::PermissionDenied : diag::Reason::Failed;
    return diag::Status::described(reason, {}, std::strerror(err));
}

}  // namespace

diag::Result<std::vector<std::uint8_t>> readNvmeHealthLogFromDevice(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failedCall(errno);
    nvme_smart_log log{};
    static_assert(sizeof log == 512, "the health log page is 512 bytes");
    errno = 0;
    const int status = nvme_get_log_smart(fd, NVME_NSID_ALL, false, &log);
    // Taken before close(), which may set errno itself and would then hide why the log request
    // failed.
    const int e = errno;
    ::close(fd);
    // A negative status is a failed call (errno says why); a positive one is
    // the drive's own status code.
    if (status < 0) return failedCall(e);
    if (status > 0) {
        return diag::Status::described(diag::Reason::Failed, {}, "the drive answered status " + std::to_string(status));
    }
    // The page is handed on undecoded, in the drive's little-endian layout, as a copy because log
    // ends with this call.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&log);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof log);
}

}  // namespace host
