// The clock of the simulated device. Each part answers from the profile when
// it was set there, so that runs repeat exactly; otherwise from the machine
// (platform/machine_clock.hpp).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace sim {

class SimClock final : public platform::Clock {
public:
    void setNow(double secondsSince1970);
    void setBootTime(double secondsSince1970);
    void setTimeZone(std::string zone);

    double now() override;
    double bootTime() override;
    std::string timeZone() override;

private:
    std::mutex mutex_;
    std::optional<double> now_;
    std::optional<double> boot_;
    std::optional<std::string> zone_;
};

}  // namespace sim
