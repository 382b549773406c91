// The kernel stack-snapshot service: a configuration is created, given flags,
// and captures a snapshot of every thread into a buffer that the configuration
// owns and frees with itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/types.hpp"

namespace platform {

class StackSnapshotConfig {
public:
    virtual ~StackSnapshotConfig() = default;
    virtual Status setFlags(std::uint64_t flags) = 0;
    virtual Status capture() = 0;
    // The captured snapshot; empty before a successful capture. Valid while the
    // configuration lives and until the next capture.
    virtual std::span<const std::uint8_t> buffer() const = 0;
};

class StackSnapshot {
public:
    virtual ~StackSnapshot() = default;
    // What the current platform hands out when it lacks this service.
    static StackSnapshot& standIn();
    // A new configuration, or null when snapshots cannot be taken.
    virtual std::unique_ptr<StackSnapshotConfig> createConfig() = 0;
};

}  // namespace platform
