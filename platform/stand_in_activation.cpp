// Activation for a platform that has no such service: no record.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoActivation final : public Activation {
public:
    pv::Value copyActivationRecord(pv::Value&) override { return {}; }
};

}  // namespace

Activation& activation() {
    static NoActivation instance;
    return instance;
}

}  // namespace platform::standin
