// Key attestation of the simulated device, answering from the profile's
// "attestation" member: {"publicKey": DATA} is the external representation of
// the type-0 key's public half; {"fails": STEP, "error": TEXT} makes that step
// ("key", "publicKey" or "externalRepresentation") fail with that
// description. No member: the device has no attestation key.
#pragma once

#include <functional>

#include "platform/key_attestation.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimKeyAttestation final : public platform::KeyAttestation {
public:
    SimKeyAttestation(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    std::unique_ptr<platform::AttestationKey> copyKey(int type, pv::Value& error) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
