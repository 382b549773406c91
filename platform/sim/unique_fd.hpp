// The simulated device uses the platform layer's descriptor owner.
#pragma once

#include "platform/unique_fd.hpp"

namespace sim {

using platform::UniqueFd;

}  // namespace sim
