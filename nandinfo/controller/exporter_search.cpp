#include "nandinfo/controller/exporter_search.hpp"

#include <cstdint>

#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"

namespace nandinfo {
namespace {

nand_exporter_t* terminatorRow() { return &nand_exporters[kNandExporterCount - 1]; }

void store(nand_exporter_t** out, nand_exporter_t* row) {
    if (out != nullptr) *out = row;
}

// A failed matching description skips the row, like a class that is absent.
platform::Handle firstService(platform::Registry& registry, const char* className) {
    const pv::Value matching = registry.serviceMatching(className);
    if (!matching) return 0;
    return registry.getMatchingService(matching);
}

}  // namespace

platform::Handle findNandExporter(nand_exporter_t** exporter) {
    platform::Registry& registry = platform::registry();
    for (nand_exporter_t* row = nand_exporters; row->className != nullptr; ++row) {
        const platform::Handle service = firstService(registry, row->className);
        if (service == 0) continue;
        platform::sysLog(platform::SysLevel::Notice, "NANDInfo: findNandExporter: Controller found: %s\n",
                         row->className);
        store(exporter, row);
        return service;
    }
    store(exporter, terminatorRow());
    return 0;
}

bool findNandExporterNew(nand_exporter_t** exporter) {
    store(exporter, nullptr);
    platform::Registry& registry = platform::registry();
    for (nand_exporter_t* row = nand_exporters; row->className != nullptr; ++row) {
        platform::RegistryRef service(registry, firstService(registry, row->className));
        if (!service) continue;
        platform::Handle connection = 0;
        if (registry.open(service.get(), 0, connection) == platform::kSuccess) {
            platform::consoleOut("NANDInfo_ixr: findNandExporterNew: Controller found: %s\n", row->className);
            row->connection = connection;
            row->service = service.take();
            store(exporter, row);
            return true;
        }
        // A refused open may still have produced a connection.
        if (connection != 0) registry.close(connection);
    }
    store(exporter, terminatorRow());
    return false;
}

void ReleaseIOInterfaces(const nand_exporter_t& exporter) {
    platform::Registry& registry = platform::registry();
    if (exporter.connection != 0) registry.close(exporter.connection);
    if (exporter.service != 0) registry.release(exporter.service);
}

platform::Handle ANDConnect(nand_exporter_t** exporter) {
    nand_exporter_t* row = nullptr;
    platform::Registry& registry = platform::registry();
    platform::RegistryRef service(registry, findNandExporter(&row));
    store(exporter, row);
    if (!service) {
        platform::consoleErr("No class found");
        return 0;
    }
    platform::Handle connection = 0;
    const platform::Status status = registry.open(service.get(), 0, connection);
    if (status != platform::kSuccess) {
        platform::consoleErr("IOServiceOpen failed for class '%s', result 0x%x\n", row->className,
                             static_cast<std::uint32_t>(status));
        if (connection != 0) registry.close(connection);
        return 0;
    }
    return connection;
}

platform::Status ANDDisconnect(platform::Handle connection) {
    const platform::Status status = platform::registry().close(connection);
    if (status != platform::kSuccess) platform::consoleErr("closing connection to service failed\n");
    return status;
}

}  // namespace nandinfo
