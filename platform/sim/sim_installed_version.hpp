// The installed system's version record on the simulated device: the
// profile's "installedVersion" member ({"ProductVersion": TEXT, ...}); no
// member, no record.
#pragma once

#include <functional>

#include "platform/installed_version.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimInstalledVersion final : public platform::InstalledVersion {
public:
    SimInstalledVersion(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    pv::Value copyVersionRecord() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
