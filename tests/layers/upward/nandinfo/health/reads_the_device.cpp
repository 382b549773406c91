// The storage library reaching into the simulated device: refused.
#include "nandinfo/health/health_summary.hpp"
#include "platform/platform.hpp"
#include "platform/sim/device.hpp"
