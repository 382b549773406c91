// The persistent-identifier provider of the simulated device: the profile's
// "persistentIds" member, {KIND: TEXT} with KIND in decimal ("0", "1"); a
// kind it does not name has no identifier.
#pragma once

#include <functional>

#include "platform/persistent_identifiers.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimPersistentIdentifiers final : public platform::PersistentIdentifiers {
public:
    SimPersistentIdentifiers(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    pv::Value copyIdentifier(int kind) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
