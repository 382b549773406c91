// What the simulated diagnostics host designates: its temporary directory,
// created (mode 0700) when first asked for.
#pragma once

#include <string>

#include "platform/host.hpp"

namespace sim {

class SimHost final : public platform::Host {
public:
    explicit SimHost(std::string tmpDir) : tmpDir_(std::move(tmpDir)) {}
    std::string temporaryDirectory() override;

private:
    std::string tmpDir_;
};

}  // namespace sim
