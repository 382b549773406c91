/*
 * Runs one statistics fetch from search to close, using the chosen row for both the command codes
 * and the decoder. A failed search, open, fetch or close gives 0.
 */
#include "nandinfo/controller/load_nand_info.hpp"

#include <cstdint>

#include "nandinfo/controller/controller_connection.hpp"
#include "platform/log_format.hpp"

namespace nandinfo {

int _load_nand_info(const nand_exporter_t** exporter, LegacyStatsContext* cxt) {
    diag::Result<ControllerConnection> found = ControllerConnection::find();
    if (exporter != nullptr) *exporter = found ? found->row() : exporterTerminatorRow();
    if (!found) {
        platform::consoleErr("Could not get matching Drevio service for exporting classes\n");
        return 0;
    }
    ControllerConnection& controller = *found;
    if (!controller.open()) {
        platform::consoleErr(platform::LineKind::controllerOpenFailed, "Could not get connection to service\n");
        return 0;
    }

    const nand_exporter_t& row = *controller.row();
    TunnelRequest request{};
    const SelectorPair* pair = row.getStatsSelectors != nullptr ? row.getStatsSelectors() : nullptr;
    int result = 0;
    // A null pair still runs the command, with no input in either phase. The fetched buffer lives
    // only until the end of this if statement, so nothing kept in cxt may point into it.
    if (diag::Result<TunnelData> fetched = controller.tunnel(pair, request);
        fetched && row.parse != nullptr && cxt != nullptr) {
        result = row.parse(cxt, fetched->buffer.get(), static_cast<std::uint32_t>(fetched->size));
    }

    if (!controller.close()) {
        platform::consoleErr("Could not close connection to service\n");
        // The context may already be filled here, so it needs releasing even when 0 is returned.
        result = 0;
    }
    return result;
}

}  // namespace nandinfo
