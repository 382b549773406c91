// Stack snapshots for a platform that cannot take them.
#include "platform/stack_snapshot.hpp"

namespace platform {
namespace {

class NoStackSnapshot final : public StackSnapshot {
public:
    std::unique_ptr<StackSnapshotConfig> createConfig() override { return nullptr; }
};

}  // namespace

StackSnapshot& StackSnapshot::standIn() {
    static NoStackSnapshot instance;
    return instance;
}

}  // namespace platform
