// The NVMe SMART / Health Information log page read from the drive itself,
// through the NVMe admin pass-through (libnvme). The kernel lets only a
// privileged caller send it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct NvmeLogRead {
    std::vector<std::uint8_t> page;  // 512 bytes when ok
    bool ok = false;
    bool permissionDenied = false;
    std::string error;  // what failed, when not ok
};

// `device` is the controller's node, such as "/dev/nvme0".
NvmeLogRead readNvmeHealthLogFromDevice(const std::string& device);

}  // namespace host
