// File-system statistics of the simulated device: the volumes the profile's
// "fileSystem" member names answer from it, every other path from the
// machine's own statvfs.
#pragma once

#include <functional>

#include "platform/file_system.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimFileSystem final : public platform::FileSystem {
public:
    // `volumes` gives the current "fileSystem" member ({PATH: {"blocks": N,
    // "blockSize": N} or null}), or none.
    SimFileSystem(FaultInjector& faults, std::function<pv::Value()> volumes)
        : faults_(faults), volumes_(std::move(volumes)) {}

    // A path the member maps to null is a volume that cannot be asked.
    bool statistics(const std::string& path, platform::FileSystemStatistics& out) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> volumes_;
};

}  // namespace sim
