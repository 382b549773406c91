/*
 * Turns the profile member into snapshot bytes in two stages: createConfig() gives a configuration
 * only while the member exists, and that configuration reads the member anew at each capture().
 * setFlags() has to come before capture(), and buffer() shows what the latest capture left, which
 * is nothing after a failure.
 */
#include "platform/sim/sim_stack_snapshot.hpp"

#include <vector>

#include "platform/sim/stack_snapshot_encoder.hpp"

namespace sim {
namespace {

std::vector<SnapshotThread> threadsOf(const pv::Value& member) {
    std::vector<SnapshotThread> threads;
    for (const pv::Value& thread : member.get("threads").elements()) {
        SnapshotThread t;
        t.name = thread.get("name").str();
        const pv::Value written = thread.get("bytesWritten");
        // A count that is not a number leaves bytesWritten unset, which differs from 0: the
        // encoder then omits the statistics item.
        if (written.isNumber()) t.bytesWritten = written.asU64();
        threads.push_back(std::move(t));
    }
    return threads;
}

class SimStackSnapshotConfig final : public platform::StackSnapshotConfig {
public:
    SimStackSnapshotConfig(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    Status setFlags(std::uint64_t flags) override {
        if (faults_.shouldFail("stackSnapshot.setFlags")) return faults_.status;
        flags_ = flags;
        return platform::kSuccess;
    }

    Status capture() override {
        // Cleared before any check, so that a failed capture cannot leave an earlier snapshot
        // behind. Spans taken from buffer() earlier are no longer valid.
        buffer_.clear();
        if (faults_.shouldFail("stackSnapshot.capture")) return faults_.status;
        if ((flags_ & kStackSnapshotFlagTaggedItems) == 0) return platform::kErrorUnsupported;
        const pv::Value member = member_();
        if (member.isNone()) return platform::kErrorUnsupported;
        // A status equal to kSuccess falls through to the encoding.
        if (const pv::Value status = member.get("status"); status.isNumber()) {
            const Status s = status.asI32();
            if (s != platform::kSuccess) return s;
        }
        buffer_ = encodeStackSnapshot(threadsOf(member));
        return platform::kSuccess;
    }

    std::span<const std::uint8_t> buffer() const override { return buffer_; }

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
    std::uint64_t flags_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

std::unique_ptr<platform::StackSnapshotConfig> SimStackSnapshot::createConfig() {
    if (faults_.shouldFail("stackSnapshot.createConfig")) return nullptr;
    if (member_().isNone()) return nullptr;
    return std::make_unique<SimStackSnapshotConfig>(faults_, member_);
}

}  // namespace sim
