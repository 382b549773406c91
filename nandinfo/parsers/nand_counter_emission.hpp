// Names a parsed NandCounterRecord's counters in a bus's dictionary for the
// structured storage log.
#pragma once

#include "nandinfo/parsers/nand_counter_record.hpp"
#include "nandinfo/parsers/vendor_nand_maps.hpp"
#include "pv/value.hpp"

namespace nandinfo {

// For each group the family emits, in record order, stores elements 0..k-1
// under "group[element]" as signed 32-bit numbers, zeros included: 120 keys
// for other chips, 128 for S3E, 168 for S4E. Earlier values under the same
// keys are replaced; other keys are left alone.
void emitNandCounterRecord(const NandCounterRecord& record, NandFamily family, const pv::Value& dictionary);

}  // namespace nandinfo
