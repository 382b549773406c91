// Purgeable space for a platform that has no such service.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoPurgeableSpace final : public PurgeableSpace {
public:
    bool itemizedPurgeableSpaceAvailable() override { return false; }
    pv::Value copyItemizedPurgeableSpace(const pv::Value&) override { return {}; }
};

}  // namespace

PurgeableSpace& purgeableSpace() {
    static NoPurgeableSpace instance;
    return instance;
}

}  // namespace platform::standin
