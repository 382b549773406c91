// The calling process of the simulated device: the name and id that the
// device options give (an id of 0 is the real process's own).
#pragma once

#include <string>

#include "platform/process_info.hpp"

namespace sim {

class SimProcessInfo final : public platform::ProcessInfo {
public:
    SimProcessInfo(std::string name, int identifier) : name_(std::move(name)), identifier_(identifier) {}

    std::string processName() override { return name_; }
    int processIdentifier() override;

private:
    std::string name_;
    int identifier_;
};

}  // namespace sim
