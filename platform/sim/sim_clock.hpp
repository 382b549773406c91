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
    // A clock that has no current date (until setNow): currentDate() answers
    // nothing while now() goes on answering the machine's time.
    void setNoCurrentDate();

    double now() override;
    std::optional<double> currentDate() override;
    double bootTime() override;
    std::string timeZone() override;

private:
    std::mutex mutex_;
    std::optional<double> now_;
    std::optional<double> boot_;
    std::optional<std::string> zone_;
    bool noCurrentDate_ = false;
};

}  // namespace sim
