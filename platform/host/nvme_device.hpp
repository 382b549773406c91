// The NVMe SMART / Health Information log page read from the drive itself,
// through the NVMe admin pass-through (libnvme). The kernel lets only a
// privileged caller send it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace host {

// `device` is the controller's node, such as "/dev/nvme0". The 512-byte
// page, or why there is none: PermissionDenied when this user may not open
// the node or make the call, Failed otherwise; the detail is the system's
// words ("Permission denied") or the drive's status.
diag::Result<std::vector<std::uint8_t>> readNvmeHealthLogFromDevice(const std::string& device);

}  // namespace host
