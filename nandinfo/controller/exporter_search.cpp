/*
 * Offers the scoped ControllerConnection as plain handles and row pointers, for callers that
 * manage lifetimes themselves. What the caller receives differs: a service reference, both handles
 * inside the library state's row copy, or a connection alone. Handles leave the scoped object
 * through detach(), and the row is read before that. ReleaseIOInterfaces and ANDDisconnect are the
 * matching ends.
 */
#include "nandinfo/controller/exporter_search.hpp"

#include <cstdint>

#include "nandinfo/controller/controller_connection.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

// Makes the row an optional result: with a null out the search still runs and only the row is
// dropped.
void store(const nand_exporter_t** out, const nand_exporter_t* row) {
    if (out != nullptr) *out = row;
}

}  // namespace

platform::Handle findNandExporter(const nand_exporter_t** exporter) {
    diag::Result<ControllerConnection> found = ControllerConnection::find();
    if (!found) {
        store(exporter, exporterTerminatorRow());
        return 0;
    }
    store(exporter, found->row());
    return found->detach().first;
}

bool findNandExporterNew(const nand_exporter_t** exporter) {
    store(exporter, nullptr);
    diag::Result<ControllerConnection> opened = ControllerConnection::findAndOpen();
    if (!opened) {
        store(exporter, exporterTerminatorRow());
        return false;
    }
    const std::shared_ptr<LibraryState> state = libraryState();
    nand_exporter_t& row = state->openedExporter;
    // The whole row is copied before the handles are filled in, because the table row holds 0 in
    // both fields and a later copy would wipe them.
    row = *opened->row();
    const auto [service, connection] = opened->detach();
    row.service = service;
    row.connection = connection;
    store(exporter, &row);
    return true;
}

void ReleaseIOInterfaces(const nand_exporter_t& exporter) {
    platform::Registry& registry = platform::registry();
    // A handle of 0 means there is nothing to give back, so a plain table row passes through
    // without a registry call.
    if (exporter.connection != 0) registry.close(exporter.connection);
    if (exporter.service != 0) registry.release(exporter.service);
}

platform::Handle ANDConnect(const nand_exporter_t** exporter) {
    diag::Result<ControllerConnection> found = ControllerConnection::find();
    if (!found) {
        store(exporter, exporterTerminatorRow());
        platform::consoleErr("No class found");
        return 0;
    }
    // Stored before the open, so a return of 0 with a real row means the controller was found but
    // not opened, while the terminator row means none was found.
    store(exporter, found->row());
    if (const diag::Status opened = found->open(); !opened) {
        platform::consoleErr(platform::LineKind::controllerOpenFailed,
                             "IOServiceOpen failed for class '%s', result 0x%x\n", found->row()->className,
                             static_cast<std::uint32_t>(opened.code()));
        return 0;
    }
    // The connection goes to the caller; the service reference is given back.
    const auto [service, connection] = found->detach();
    platform::registry().release(service);
    return connection;
}

platform::Status ANDDisconnect(platform::Handle connection) {
    const platform::Status status = platform::registry().close(connection);
    if (status != platform::kSuccess) platform::consoleErr("closing connection to service failed\n");
    return status;
}

}  // namespace nandinfo
