// Device profiles: a JSON document (typed JSON values inside) describing one
// simulated device. devices/README.md documents every member.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/sim/device.hpp"

namespace sim {

// The device, or why there is none: a status whose message is one line naming
// the problem and where, "PROFILE: /registry/0/class: expected a string". Its
// reason is BadInput for a profile that is not what it should be, and the
// file read's own reason (NotFound, ...) for a profile that cannot be read.
using ProfileResult = diag::Result<std::unique_ptr<Device>>;

// From a file; buffer files are read relative to the profile's folder.
ProfileResult loadProfileFile(const std::string& path, const DeviceOptions& options = {});
// From text; `sourceName` names the document in errors, `readFile` reads the
// files it names (null: every file is missing).
ProfileResult loadProfileText(std::string_view text, std::string_view sourceName, FileReader readFile,
                              const DeviceOptions& options = {});
// The default device embedded in the tools (devices/default/).
ProfileResult loadDefaultProfile(const DeviceOptions& options = {});

}  // namespace sim
