// Stack snapshots for a platform that cannot take them.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoStackSnapshot final : public StackSnapshot {
public:
    std::unique_ptr<StackSnapshotConfig> createConfig() override { return nullptr; }
};

}  // namespace

StackSnapshot& stackSnapshot() {
    static NoStackSnapshot instance;
    return instance;
}

}  // namespace platform::standin
