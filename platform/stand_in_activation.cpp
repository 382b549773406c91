// Activation for a platform that has no such service: no record.
#include "platform/activation.hpp"

namespace platform {
namespace {

class NoActivation final : public Activation {
public:
    pv::Value copyActivationRecord(pv::Value&) override { return {}; }
};

}  // namespace

Activation& Activation::standIn() {
    static NoActivation instance;
    return instance;
}

}  // namespace platform
