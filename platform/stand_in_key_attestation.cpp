// Key attestation for a platform that has no such service: no keys.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoKeyAttestation final : public KeyAttestation {
public:
    std::unique_ptr<AttestationKey> copyKey(int, pv::Value& error) override {
        error = pv::String("key attestation is not available");
        return nullptr;
    }
};

}  // namespace

KeyAttestation& keyAttestation() {
    static NoKeyAttestation instance;
    return instance;
}

}  // namespace platform::standin
