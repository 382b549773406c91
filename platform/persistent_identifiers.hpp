// The persistent-identifier provider: stable identifiers of the device, one
// per kind (0 and 1 are the two media identifiers).
#pragma once

#include "pv/value.hpp"

namespace platform {

class PersistentIdentifiers {
public:
    virtual ~PersistentIdentifiers() = default;
    // What the current platform hands out when it lacks this service.
    static PersistentIdentifiers& standIn();
    // The identifier of `kind` (a string), owned by the caller, or none.
    virtual pv::Value copyIdentifier(int kind) = 0;
};

}  // namespace platform
