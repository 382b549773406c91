#include "nandinfo/controller/tunnel.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "nandinfo/controller/api_error.hpp"
#include "platform/platform.hpp"
#include "platform/wire.hpp"

namespace nandinfo {
namespace {

// One phase: with a pair, the request carries the phase's command and flag;
// without one, the call has no input.
platform::Status callPhase(platform::Handle connection, std::uint32_t selector, const SelectorPair* pair,
                           TunnelRequest& request, std::uint32_t command, std::uint32_t flags, void* output,
                           std::size_t* outputSize) {
    platform::wire::WireTunnelRequest wire{};
    std::span<const std::uint8_t> input;
    if (pair != nullptr) {
        request.command = command;
        request.flags = flags;
        wire = platform::wire::encodeTunnelRequest(request);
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

    std::array<std::uint8_t, platform::wire::kTunnelSizeAnswerSize> sizeAnswer{};
    std::size_t sizeAnswerSize = sizeAnswer.size();
    if (callPhase(connection, exporter->tunnelSizeSelector, pair, req, pair != nullptr ? pair->sizeSelector : 0,
                  kTunnelFlagSizePhase, sizeAnswer.data(), &sizeAnswerSize) != platform::kSuccess) {
        SetAPIErrorMessage("%s", kTunnelSizePhaseFailedMessage);
        *buffer = nullptr;
        *size = 0;
        return 0;
    }
    const std::uint32_t dataSize = platform::wire::loadLE32(sizeAnswer, 0);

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
