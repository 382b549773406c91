// The standard text form of a sink's "Physical Address": the HDMI CEC
// notation, one hexadecimal digit per 4-bit field, fields joined by '.'.
//
//   data     every byte as two fields, high nibble first: 10 00 -> "1.0.0.0"
//   integer  its low 16 bits as four fields, highest first: 0x1200 -> "1.2.0.0"
//   string   the text as it stands (a sink that already gives the text)
//
// Empty data and every other kind have no text form: the null value.
#pragma once

#include "pv/value.hpp"

namespace diag {

pv::Value physicalAddressText(const pv::Value& address);

}  // namespace diag
