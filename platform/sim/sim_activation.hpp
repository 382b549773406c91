// The activation service of the simulated device, answering from the
// profile's "activation" member: {"DeviceConfigurationFlags": N} is the
// record, {"error": TEXT} a failing service; no member, no record.
#pragma once

#include <functional>

#include "platform/activation.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimActivation final : public platform::Activation {
public:
    SimActivation(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    pv::Value copyActivationRecord(pv::Value& error) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
