#include "nandinfo/controller/tunnel.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "nandinfo/controller/api_error.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

using WireRequest = std::array<std::uint8_t, sizeof(TunnelRequest)>;

void putLE(std::uint8_t* at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The driver reads the record little-endian whatever the host's byte order.
WireRequest encode(const TunnelRequest& request) {
    WireRequest wire{};
    putLE(wire.data() + offsetof(TunnelRequest, command), request.command, 4);
    putLE(wire.data() + offsetof(TunnelRequest, flags), request.flags, 4);
    putLE(wire.data() + offsetof(TunnelRequest, index), request.index, 4);
    putLE(wire.data() + offsetof(TunnelRequest, length), request.length, 4);
    putLE(wire.data() + offsetof(TunnelRequest, address), request.address, 8);
    return wire;
}

// One phase: with a pair, the request carries the phase's command and flag;
// without one, the call has no input.
platform::Status callPhase(platform::Handle connection, std::uint32_t selector, const SelectorPair* pair,
                           TunnelRequest& request, std::uint32_t command, std::uint32_t flags, void* output,
                           std::size_t* outputSize) {
    WireRequest wire{};
    std::span<const std::uint8_t> input;
    if (pair != nullptr) {
        request.command = command;
        request.flags = flags;
        wire = encode(request);
        input = wire;
    }
    return platform::registry().callStructMethod(connection, selector, input, output, outputSize);
}

}  // namespace

int executeTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter, const SelectorPair* pair,
                         TunnelRequest* request, void** buffer, std::uint64_t* size) {
    TunnelRequest scratch{};
    TunnelRequest& req = request != nullptr ? *request : scratch;
    req.length = 0;
    req.address = 0;
    if (connection == 0) {
        SetAPIErrorMessage("executeTunnelCommand: Invalid connection");
        return 0;
    }
    if (exporter == nullptr || exporter->tunnelSizeSelector == 0 || exporter->tunnelDataSelector == 0) {
        SetAPIErrorMessage("executeTunnelCommand: Invalid exporter");
        return 0;
    }
    // Without somewhere to hand the buffer back, a fetched buffer would be lost.
    if (buffer == nullptr || size == nullptr) return 0;

    req.length = static_cast<std::uint32_t>(*size);
    req.address = reinterpret_cast<std::uintptr_t>(buffer);

    std::array<std::uint8_t, 4> sizeAnswer{};
    std::size_t sizeAnswerSize = sizeAnswer.size();
    if (callPhase(connection, exporter->tunnelSizeSelector, pair, req, pair != nullptr ? pair->sizeSelector : 0,
                  kTunnelFlagSizePhase, sizeAnswer.data(), &sizeAnswerSize) != platform::kSuccess) {
        SetAPIErrorMessage("%s", kTunnelSizePhaseFailedMessage);
        *buffer = nullptr;
        *size = 0;
        return 0;
    }
    const std::uint32_t dataSize = static_cast<std::uint32_t>(sizeAnswer[0]) |
                                   static_cast<std::uint32_t>(sizeAnswer[1]) << 8 |
                                   static_cast<std::uint32_t>(sizeAnswer[2]) << 16 |
                                   static_cast<std::uint32_t>(sizeAnswer[3]) << 24;

    // At least one byte, so that an empty answer still gets a block to own and
    // free, and succeeds with size 0.
    TunnelBuffer data(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(dataSize, 1), 1)));
    if (!data) {
        SetAPIErrorMessage("executeTunnelCommand: Could not allocate buffer");
        return 0;
    }

    std::size_t written = dataSize;
    if (callPhase(connection, exporter->tunnelDataSelector, pair, req, pair != nullptr ? pair->dataSelector : 0, 0,
                  data.get(), &written) != platform::kSuccess) {
        SetAPIErrorMessage("executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data");
        return 0;
    }
    // A driver that claims more than the block holds must not send the
    // caller's decoders past its end.
    *size = std::min<std::uint64_t>(written, dataSize);
    *buffer = data.release();
    return 1;
}

}  // namespace nandinfo
