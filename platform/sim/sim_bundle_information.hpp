// The extension's bundle information on the simulated device: the profile's
// "bundle" member, {KEY: VALUE}; no member, no values.
#pragma once

#include <functional>

#include "platform/bundle_information.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimBundleInformation final : public platform::BundleInformation {
public:
    SimBundleInformation(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    pv::Value copyInfoValue(std::string_view key) override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
