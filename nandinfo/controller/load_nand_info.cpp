#include "nandinfo/controller/load_nand_info.hpp"

#include <cstdint>

#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"

namespace nandinfo {

int _load_nand_info(nand_exporter_t** exporter, LegacyStatsContext* cxt) {
    nand_exporter_t* row = nullptr;
    platform::Registry& registry = platform::registry();
    platform::RegistryRef service(registry, findNandExporter(&row));
    if (exporter != nullptr) *exporter = row;
    if (!service) {
        platform::consoleErr("Could not get matching Drevio service for exporting classes\n");
        return 0;
    }
    platform::Handle connection = 0;
    if (registry.open(service.get(), 0, connection) != platform::kSuccess) {
        platform::consoleErr("Could not get connection to service\n");
        if (connection != 0) registry.close(connection);
        return 0;
    }

    TunnelRequest request{};
    TunnelBuffer buffer;
    std::uint64_t size = 0;
    const SelectorPair* pair = row->getStatsSelectors != nullptr ? row->getStatsSelectors() : nullptr;
    int result = 0;
    if (executeTunnelCommand(connection, row, pair, &request, buffer, size) && row->parse != nullptr &&
        cxt != nullptr) {
        result = row->parse(cxt, buffer.get(), static_cast<std::uint32_t>(size));
    }
    buffer.reset();

    if (registry.close(connection) != platform::kSuccess) {
        platform::consoleErr("Could not close connection to service\n");
        result = 0;
    }
    return result;
}

}  // namespace nandinfo
