// The platform naming a reporter: refused.
#include "platform/sim/device.hpp"
#include "reporter/rh_reporter.hpp"
