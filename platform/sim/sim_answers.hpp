// Device answers of the simulated device, set by the profile or by tests.
#pragma once

#include <utility>

#include "platform/answers.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/value_table.hpp"

namespace sim {

class SimAnswers final : public platform::Answers {
public:
    explicit SimAnswers(FaultInjector& faults) : faults_(faults) {}

    // None removes the answer.
    void set(std::string_view key, pv::Value value) { answers_.set(key, std::move(value)); }

    pv::Value copyAnswer(std::string_view key) override;
    bool boolAnswer(std::string_view key) override;
    std::int64_t int64Answer(std::string_view key, std::int64_t defaultValue) override;

private:
    FaultInjector& faults_;
    ValueTable answers_;
};

}  // namespace sim
