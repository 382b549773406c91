// Key attestation: the device's attestation keys and their public halves.
// Each step may fail; the failing step says why through an error out-value
// where it has one.
#pragma once

#include <memory>

#include "pv/value.hpp"

namespace platform {

class AttestationPublicKey {
public:
    virtual ~AttestationPublicKey() = default;
    // The key's external representation (data), or none with `error` set to a
    // value describing the failure.
    virtual pv::Value copyExternalRepresentation(pv::Value& error) = 0;
};

class AttestationKey {
public:
    virtual ~AttestationKey() = default;
    // The public half, or null when it cannot be derived.
    virtual std::unique_ptr<AttestationPublicKey> copyPublicKey() = 0;
};

class KeyAttestation {
public:
    virtual ~KeyAttestation() = default;
    // What the current platform hands out when it lacks this service.
    static KeyAttestation& standIn();
    // The attestation key of `type` (0 is the device's identity key), or null
    // with `error` set to a value describing the failure.
    virtual std::unique_ptr<AttestationKey> copyKey(int type, pv::Value& error) = 0;
};

}  // namespace platform
