// The machine's own clock, boot time and time zone, for a platform without a
// clock of its own.
#include "platform/machine_clock.hpp"
#include "platform/stand_ins.hpp"

namespace platform::standin {

Clock& clock() {
    static MachineClock instance;
    return instance;
}

}  // namespace platform::standin
