// Kernel stack snapshots of the simulated device, from the profile's
// "stackSnapshot" member: {"threads": [{"name": TEXT, "bytesWritten": N or null}]}
// captures a snapshot of those threads (stack_snapshot_encoder.hpp), {"status":
// S} makes every capture fail with S. Without the member no configuration can
// be created.
#pragma once

#include <functional>

#include "platform/sim/device.hpp"
#include "platform/stack_snapshot.hpp"

namespace sim {

// Snapshots come only in the tagged item format: a capture without this flag
// fails with platform::kErrorUnsupported.
inline constexpr std::uint64_t kStackSnapshotFlagTaggedItems = 0x10000;

class SimStackSnapshot final : public platform::StackSnapshot {
public:
    // `member` gives the current "stackSnapshot" member, or none.
    SimStackSnapshot(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    std::unique_ptr<platform::StackSnapshotConfig> createConfig() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
