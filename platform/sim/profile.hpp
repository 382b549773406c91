// Device profiles: a JSON document (typed JSON values inside) describing one
// simulated device. devices/README.md documents every member.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sim/device.hpp"

namespace sim {

struct ProfileResult {
    std::unique_ptr<Device> device;  // null on error
    // One line naming the problem and where: "PROFILE: /registry/0/class: expected a string".
    std::string error;
    bool ok() const noexcept { return device != nullptr; }
};

// From a file; buffer files are read relative to the profile's folder.
ProfileResult loadProfileFile(const std::string& path, const DeviceOptions& options = {});
// From text; `sourceName` names the document in errors, `readFile` reads the
// files it names (null: every file is missing).
ProfileResult loadProfileText(std::string_view text, std::string_view sourceName, FileReader readFile,
                              const DeviceOptions& options = {});
// The default device embedded in the tools (devices/default/).
ProfileResult loadDefaultProfile(const DeviceOptions& options = {});

}  // namespace sim
