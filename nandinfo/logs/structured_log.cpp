#include "nandinfo/logs/structured_log.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "nandinfo/controller/controller_connection.hpp"
#include "nandinfo/logs/selector_functions.hpp"
#include "nandinfo/logs/write_amplification.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"
#include "platform/wire.hpp"

namespace nandinfo {

namespace {

constexpr std::uint64_t kPageSize = 4096;

// A page-aligned, zero-filled block of at least `size` bytes (one page for 0).
TunnelBuffer allocatePageAligned(std::uint64_t size) {
    const std::uint64_t rounded = size == 0 ? kPageSize : (size + kPageSize - 1) / kPageSize * kPageSize;
    TunnelBuffer block(static_cast<std::uint8_t*>(std::aligned_alloc(kPageSize, rounded)));
    if (block) std::memset(block.get(), 0, rounded);
    return block;
}

// Fetches one list and hands it to its handler. False when the list fails the
// dump: no selector pair, no memory, or a handler that reports failure. A
// refused phase is logged and does not fail the dump.
bool fetchList(const ControllerConnection& controller, const SelectorFunction& entry, std::size_t position, bool option,
               const pv::Value& characteristics) {
    const nand_exporter_t& row = *controller.row();
    const SelectorPair* pair = entry.getSelectors != nullptr ? entry.getSelectors() : nullptr;
    if (pair == nullptr) return false;

    const diag::Result<std::uint32_t> size =
        controller.tunnelSize(pair->sizeSelector, structuredLogRequestFlags(true, option, entry.listIndex));
    if (!size) {
        platform::consoleErr("IOConnectCallStructMethod failed with status 0x%x on selector index %d\n",
                             static_cast<std::uint32_t>(size.status().code()), static_cast<int>(position));
        return true;
    }
    if (*size == 0) return true;

    TunnelBuffer buffer = allocatePageAligned(*size);
    if (!buffer) {
        platform::consoleErr("Could not malloc %zd bytes", static_cast<std::size_t>(*size));
        return false;
    }
    const diag::Result<std::size_t> written =
        controller.tunnelData(pair->dataSelector, structuredLogRequestFlags(false, option, entry.listIndex),
                              std::span<std::uint8_t>(buffer.get(), *size));
    if (!written) {
        platform::consoleErr("Could not retrieve data from driver for selector %u\n", pair->dataSelector);
        return true;
    }
    // The handler sees the size the size phase announced: the block holds that
    // many bytes, zero past what the driver wrote.
    return entry.handler(std::span<const std::uint8_t>(buffer.get(), *size), characteristics,
                         row.className != nullptr ? row.className : "");
}

// The dump proper, on an open connection.
bool dumpLists(const ControllerConnection& controller, bool option) {
    const nand_exporter_t& row = *controller.row();
    const pv::Value characteristics =
        row.characteristicsKey != nullptr
            ? platform::registry().searchProperty(controller.service(), platform::kServicePlane, row.characteristicsKey,
                                                  true)
            : pv::Value();
    if (!characteristics) {
        platform::consoleErr("failed to create dictionary");
        return false;
    }

    SelectorFunctions table;
    if (!fillSelectorFunctions(row, table)) return false;

    bool result = true;
    const auto entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        result = fetchList(controller, entries[i], i, option, characteristics) && result;
    }
    return result;
}

}  // namespace

pv::Value DumpStorageStructuredLog(const pv::Value& flag) {
    updateWriteAmplification();

    const bool option = flag.isBool() && flag.asBool();
    diag::Result<ControllerConnection> found = ControllerConnection::find();
    if (!found) {
        platform::consoleErr("Could not get matching Drevio service for exporting classes\n");
        return pv::Bool(false);
    }
    ControllerConnection& controller = *found;
    if (!controller.open()) {
        controller.release();
        platform::consoleErr(platform::LineKind::controllerOpenFailed, "Could not get connection to service\n");
        return pv::Bool(false);
    }

    const bool result = dumpLists(controller, option);
    // Closed when the dump ends, before the service is released.
    if (!controller.close()) platform::consoleErr("Could not close connection to service\n");
    return pv::Bool(result);
}

}  // namespace nandinfo
