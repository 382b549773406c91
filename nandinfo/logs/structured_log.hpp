// The structured storage log: the validity list (band statistics) with the
// write amplification figures and the legacy storage information, which go to
// the text storage log; the telemetry list, one structured record per flash
// bus; and the defects list, one summary record and one record per defective
// block. Per-bus and per-defect records go to the crash-report service's
// structured-data log.
#pragma once

#include "pv/value.hpp"

namespace nandinfo {

// The dump's settings and figures (whether the validity list is forced or
// needed, the current write amplification) live in the library state:
// libraryState()->structuredLog (library_state.hpp). The embedding program
// sets forceCollectionSet there.

// Fetches the three lists from the controller and logs them. `flag` is sent
// to the driver in bit 1 of the request flags when it is the true boolean
// value (anything else, none included, counts as false). Returns the true or
// false boolean value: false when the dump cannot start or a list failed.
pv::Value DumpStorageStructuredLog(const pv::Value& flag);

// Merges the legacy storage information (without the export version, driver
// version and demo-mode entries) into `dictionary`, replacing existing keys.
// Adds nothing when the statistics cannot be loaded.
void DumpNANDInfo(const pv::Value& dictionary);

}  // namespace nandinfo
