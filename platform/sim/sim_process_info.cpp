/*
 * Answers with the process id, calling getpid() afresh on each query without a configured one.
 */
#include "platform/sim/sim_process_info.hpp"

#include <unistd.h>

namespace sim {

int SimProcessInfo::processIdentifier() { return identifier_ != 0 ? identifier_ : static_cast<int>(::getpid()); }

}  // namespace sim
