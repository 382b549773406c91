// Device answers of the simulated device, set by the profile or by tests.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/answers.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimAnswers final : public platform::Answers {
public:
    explicit SimAnswers(FaultInjector& faults) : faults_(faults) {}

    // None removes the answer.
    void set(std::string_view key, pv::Value value);

    pv::Value copyAnswer(std::string_view key) override;
    bool boolAnswer(std::string_view key) override;
    std::int64_t int64Answer(std::string_view key, std::int64_t defaultValue) override;

private:
    pv::Value find(std::string_view key);

    FaultInjector& faults_;
    std::mutex mutex_;
    std::map<std::string, pv::Value, std::less<>> answers_;
};

}  // namespace sim
