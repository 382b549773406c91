// Finding the flash controller among the exporter table's classes, and plain
// connections to it: the exported forms of ControllerConnection
// (controller_connection.hpp), which the library itself uses.
#pragma once

#include "nandinfo/controller/nand_exporter.hpp"
#include "platform/types.hpp"

namespace nandinfo {

// The first row, in table order, whose class has a registry service. Stores
// that row (the terminator row when none matched) in `exporter` and returns
// the service, which the caller releases; 0 when no row matched.
platform::Handle findNandExporter(const nand_exporter_t** exporter);

// The first row whose controller can also be opened. Stores null, then the
// row (the terminator row when none could be opened), in `exporter`. The row
// handed out is the library state's copy of the table row, holding the
// connection and the service; the caller gives them back with
// ReleaseIOInterfaces. The next call overwrites the copy.
bool findNandExporterNew(const nand_exporter_t** exporter);

// Closes the row's connection, then releases its service (each when non-zero).
// The fields are left as they are: callers pass a private copy of the row.
void ReleaseIOInterfaces(const nand_exporter_t& exporter);

// A connection to the first matching controller (0 on failure); the chosen row
// goes to `exporter`. The service reference is given back either way.
platform::Handle ANDConnect(const nand_exporter_t** exporter);

// 0 when the connection closed, the close's status otherwise.
platform::Status ANDDisconnect(platform::Handle connection);

}  // namespace nandinfo
