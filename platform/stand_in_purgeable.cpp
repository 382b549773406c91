// Purgeable space for a platform that has no such service.
#include "platform/purgeable.hpp"

namespace platform {
namespace {

class NoPurgeableSpace final : public PurgeableSpace {
public:
    bool itemizedPurgeableSpaceAvailable() override { return false; }
    pv::Value copyItemizedPurgeableSpace(const pv::Value&) override { return {}; }
};

}  // namespace

PurgeableSpace& PurgeableSpace::standIn() {
    static NoPurgeableSpace instance;
    return instance;
}

}  // namespace platform
