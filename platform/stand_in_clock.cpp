// The machine's own clock, boot time and time zone, for a platform without a
// clock of its own.
#include "platform/clock.hpp"
#include "platform/machine_clock.hpp"

namespace platform {

Clock& Clock::standIn() {
    static MachineClock instance;
    return instance;
}

}  // namespace platform
