// Purgeable and non-purgeable space of the data volume, as the purgeable-space
// service itemizes it.
#pragma once

#include "pv/value.hpp"

namespace nandinfo {

// A new dictionary holding "ESR_CacheDelete_totalPurgeable" and
// "ESR_CacheDelete_totalNonPurgeable" when the service reports them; empty when
// the service is unavailable, answers nothing or reports an error. Never none.
pv::Value getCacheDeleteInfo();

}  // namespace nandinfo
