#include "platform/host/nvme_device.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <libnvme.h>

namespace host {

NvmeLogRead readNvmeHealthLogFromDevice(const std::string& device) {
    NvmeLogRead result;
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        result.permissionDenied = e == EACCES || e == EPERM;
        result.error = std::strerror(e);
        return result;
    }
    nvme_smart_log log{};
    static_assert(sizeof log == 512, "the health log page is 512 bytes");
    errno = 0;
    const int status = nvme_get_log_smart(fd, NVME_NSID_ALL, false, &log);
    const int e = errno;
    ::close(fd);
    if (status != 0) {
        // A negative status is a failed call (errno says why); a positive one
        // is the drive's own status code.
        result.permissionDenied = status < 0 && (e == EACCES || e == EPERM);
        result.error = status < 0 ? std::strerror(e) : "the drive answered status " + std::to_string(status);
        return result;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&log);
    result.page.assign(bytes, bytes + sizeof log);
    result.ok = true;
    return result;
}

}  // namespace host
