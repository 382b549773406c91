/*
 * Keeps optional overrides for time, boot time and zone under one mutex; a getter whose override
 * is unset asks the machine instead.
 */
#include "platform/sim/sim_clock.hpp"

#include "platform/machine_clock.hpp"

namespace sim {

void SimClock::setNow(double secondsSince1970) {
    std::lock_guard lock(mutex_);
    now_ = secondsSince1970;
    noCurrentDate_ = false;
}

void SimClock::setNoCurrentDate() {
    std::lock_guard lock(mutex_);
    // With the override gone, now() follows the machine's clock again while currentDate() gives
    // nothing, until setNow ends that state.
    now_.reset();
    noCurrentDate_ = true;
}

void SimClock::setBootTime(double secondsSince1970) {
    std::lock_guard lock(mutex_);
    boot_ = secondsSince1970;
}

void SimClock::setTimeZone(std::string zone) {
    std::lock_guard lock(mutex_);
    zone_ = std::move(zone);
}

double SimClock::now() {
    std::lock_guard lock(mutex_);
    // A set time stands still: after setNow(1000), each call gives 1000 until the next setter.
    return now_ ? *now_ : platform::machineNow();
}

std::optional<double> SimClock::currentDate() {
    std::lock_guard lock(mutex_);
    if (noCurrentDate_) return std::nullopt;
    return now_ ? *now_ : platform::machineNow();
}

double SimClock::bootTime() {
    std::lock_guard lock(mutex_);
    return boot_ ? *boot_ : platform::machineBootTime();
}

std::string SimClock::timeZone() {
    std::lock_guard lock(mutex_);
    return zone_ ? *zone_ : platform::machineTimeZone();
}

}  // namespace sim
