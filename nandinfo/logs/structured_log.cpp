#include "nandinfo/logs/structured_log.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "nandinfo/logs/selector_functions.hpp"
#include "nandinfo/logs/write_amplification.hpp"
#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"
#include "platform/wire.hpp"

namespace nandinfo {

bool gForceCollectionSet = false;
bool gNeedValidityList = false;
double gCurrentUserWamp = 0;
double gCurrentSysWamp = 0;

namespace {

constexpr std::uint64_t kPageSize = 4096;

// The dump's connection, closed when the dump ends, before its service is
// released.
class DumpConnection {
public:
    DumpConnection(platform::Registry& registry, platform::Handle connection)
        : registry_(registry), connection_(connection) {}
    ~DumpConnection() {
        if (connection_ != 0 && registry_.close(connection_) != platform::kSuccess) {
            platform::consoleErr("Could not close connection to service\n");
        }
    }
    DumpConnection(const DumpConnection&) = delete;
    DumpConnection& operator=(const DumpConnection&) = delete;
    platform::Handle get() const noexcept { return connection_; }

private:
    platform::Registry& registry_;
    platform::Handle connection_;
};

// The request; only the command and the flags are set.
platform::wire::WireTunnelRequest encodeRequest(std::uint32_t command, std::uint32_t flags) {
    return platform::wire::encodeTunnelRequest(TunnelRequest{command, flags, 0, 0, 0});
}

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
bool fetchList(platform::Registry& registry, platform::Handle connection, const nand_exporter_t& row,
               const SelectorFunction& entry, std::size_t position, bool option, const pv::Value& characteristics) {
    const SelectorPair* pair = entry.getSelectors != nullptr ? entry.getSelectors() : nullptr;
    if (pair == nullptr) return false;

    const auto sizeRequest =
        encodeRequest(pair->sizeSelector, structuredLogRequestFlags(true, option, entry.listIndex));
    std::array<std::uint8_t, 4> sizeAnswer{};
    std::size_t sizeAnswerSize = sizeAnswer.size();
    const platform::Status sizeStatus =
        registry.callStructMethod(connection, row.tunnelSizeSelector, sizeRequest, sizeAnswer.data(), &sizeAnswerSize);
    if (sizeStatus != platform::kSuccess) {
        platform::consoleErr("IOConnectCallStructMethod failed with status 0x%x on selector index %d\n",
                             static_cast<std::uint32_t>(sizeStatus), static_cast<int>(position));
        return true;
    }
    const std::uint32_t size = platform::wire::loadLE32(sizeAnswer, 0);
    if (size == 0) return true;

    TunnelBuffer buffer = allocatePageAligned(size);
    if (!buffer) {
        platform::consoleErr("Could not malloc %zd bytes", static_cast<std::size_t>(size));
        return false;
    }
    const auto dataRequest =
        encodeRequest(pair->dataSelector, structuredLogRequestFlags(false, option, entry.listIndex));
    std::size_t written = size;
    if (registry.callStructMethod(connection, row.tunnelDataSelector, dataRequest, buffer.get(), &written) !=
        platform::kSuccess) {
        platform::consoleErr("Could not retrieve data from driver for selector %u\n", pair->dataSelector);
        return true;
    }
    // The handler sees the size the size phase announced: the block holds that
    // many bytes, zero past what the driver wrote.
    return entry.handler(std::span<const std::uint8_t>(buffer.get(), size), characteristics,
                         row.className != nullptr ? row.className : "");
}

}  // namespace

pv::Value DumpStorageStructuredLog(const pv::Value& flag) {
    updateWriteAmplification();

    const bool option = flag.isBool() && flag.asBool();
    SelectorFunctions table;

    platform::Registry& registry = platform::registry();
    nand_exporter_t* row = nullptr;
    platform::RegistryRef service(registry, findNandExporter(&row));
    if (!service) {
        platform::consoleErr("Could not get matching Drevio service for exporting classes\n");
        return pv::Bool(false);
    }
    platform::Handle opened = 0;
    if (registry.open(service.get(), 0, opened) != platform::kSuccess) {
        if (opened != 0) registry.close(opened);
        service.reset();
        platform::consoleErr("Could not get connection to service\n");
        return pv::Bool(false);
    }
    const DumpConnection connection(registry, opened);

    const pv::Value characteristics =
        row->characteristicsKey != nullptr
            ? registry.searchProperty(service.get(), platform::kServicePlane, row->characteristicsKey, true)
            : pv::Value();
    if (!characteristics) {
        platform::consoleErr("failed to create dictionary");
        return pv::Bool(false);
    }

    if (!fillSelectorFunctions(*row, table)) return pv::Bool(false);

    bool result = true;
    const auto entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        result = fetchList(registry, connection.get(), *row, entries[i], i, option, characteristics) && result;
    }
    return pv::Bool(result);
}

}  // namespace nandinfo
