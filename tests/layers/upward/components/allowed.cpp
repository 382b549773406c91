// A reporter using the storage library: allowed.
#include <string>

#include "nandinfo/health/health_summary.hpp"
#include "reporter/component_base.hpp"
