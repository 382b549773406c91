// The latest user log of the simulated device: the profile's "userLog"
// member, {"restoreDate": DATE, "updateDate": DATE}, each optional; no
// member, no record.
#pragma once

#include <functional>

#include "platform/general_log_collector.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimGeneralLogCollector final : public platform::GeneralLogCollector {
public:
    SimGeneralLogCollector(FaultInjector& faults, std::function<pv::Value()> member)
        : faults_(faults), member_(std::move(member)) {}

    std::optional<platform::UserLogRecord> latestUserLog() override;

private:
    FaultInjector& faults_;
    std::function<pv::Value()> member_;
};

}  // namespace sim
