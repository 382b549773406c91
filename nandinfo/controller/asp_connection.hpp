// A controller connection held in an ASPConnection record from open to close.
#pragma once

#include "nandinfo/controller/nand_exporter.hpp"

namespace nandinfo {

// 1 when the record holds a usable service, connection and row; 0 otherwise,
// with both handles 0.
int openASPConnection(ASPConnection* connection);

// Closes and releases what the record holds and zeroes both handles.
void closeASPConnection(ASPConnection* connection);

}  // namespace nandinfo
