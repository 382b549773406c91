// Key attestation for a platform that has no such service: no keys.
#include "platform/key_attestation.hpp"

namespace platform {
namespace {

class NoKeyAttestation final : public KeyAttestation {
public:
    std::unique_ptr<AttestationKey> copyKey(int, pv::Value& error) override {
        error = pv::String("key attestation is not available");
        return nullptr;
    }
};

}  // namespace

KeyAttestation& KeyAttestation::standIn() {
    static NoKeyAttestation instance;
    return instance;
}

}  // namespace platform
