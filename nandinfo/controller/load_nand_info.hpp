// Fetching and decoding the legacy statistics buffer in one call.
#pragma once

#include "nandinfo/controller/nand_exporter.hpp"

namespace nandinfo {

// Finds the controller (its row goes to `exporter`), runs the statistics
// command and decodes the buffer with the row's parse operation into `cxt`.
// Returns the parse result (non-zero on success) or 0. The caller empties
// `cxt` with the row's releaseContext.
int _load_nand_info(const nand_exporter_t** exporter, LegacyStatsContext* cxt);

}  // namespace nandinfo
