// Accessibility settings of the simulated device: the profile's
// "accessibility" member, {"voiceOver": STATE}; no member, everything off.
#pragma once

#include <functional>

#include "platform/accessibility.hpp"
#include "pv/value.hpp"

namespace sim {

class SimAccessibility final : public platform::Accessibility {
public:
    explicit SimAccessibility(std::function<pv::Value()> member) : member_(std::move(member)) {}

    int voiceOverState() override;

private:
    std::function<pv::Value()> member_;
};

}  // namespace sim
