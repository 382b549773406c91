#include "nandinfo/controller/tunnel.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "nandinfo/controller/api_error.hpp"
#include "platform/platform.hpp"
#include "platform/wire.hpp"

namespace nandinfo {

platform::Status callTunnelPhase(platform::Handle connection, std::uint32_t selector, const TunnelRequest* request,
                                 void* output, std::size_t* outputSize) {
    platform::wire::WireTunnelRequest wire{};
    std::span<const std::uint8_t> input;
    if (request != nullptr) {
        wire = platform::wire::encodeTunnelRequest(*request);
        input = wire;
    }
    return platform::registry().callStructMethod(connection, selector, input, output, outputSize);
}

diag::Result<TunnelData> runTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter,
                                          const SelectorPair* pair, TunnelRequest& request) {
    using diag::Reason;
    using diag::Status;
    if (connection == 0) {
        SetAPIErrorMessage("executeTunnelCommand: Invalid connection");
        return Status::failure(Reason::BadInput, "tunnel command: no connection");
    }
    if (exporter == nullptr || exporter->tunnelSizeSelector == 0 || exporter->tunnelDataSelector == 0) {
        SetAPIErrorMessage("executeTunnelCommand: Invalid exporter");
        return Status::failure(Reason::Unsupported, "tunnel command: no tunnel selectors");
    }
    // Without a pair, both phases are called with no input.
    const TunnelRequest* input = pair != nullptr ? &request : nullptr;

    if (pair != nullptr) {
        request.command = pair->sizeSelector;
        request.flags = kTunnelFlagSizePhase;
    }
    std::array<std::uint8_t, platform::wire::kTunnelSizeAnswerSize> sizeAnswer{};
    std::size_t sizeAnswerSize = sizeAnswer.size();
    const platform::Status sizeStatus =
        callTunnelPhase(connection, exporter->tunnelSizeSelector, input, sizeAnswer.data(), &sizeAnswerSize);
    if (sizeStatus != platform::kSuccess) {
        SetAPIErrorMessage("%s", kTunnelSizePhaseFailedMessage);
        // The driver has no buffer for the command (past the last MSP, say).
        return Status::failure(Reason::NotFound, "tunnel size phase", sizeStatus);
    }
    const std::uint32_t dataSize = platform::wire::loadLE32(sizeAnswer, 0);

    // At least one byte, so that an empty answer still gets a block to own and
    // free, and succeeds with size 0.
    TunnelData data;
    data.buffer.reset(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(dataSize, 1), 1)));
    if (!data.buffer) {
        SetAPIErrorMessage("executeTunnelCommand: Could not allocate buffer");
        return Status::failure(Reason::NoMemory, "tunnel data buffer");
    }

    if (pair != nullptr) {
        request.command = pair->dataSelector;
        request.flags = 0;
    }
    std::size_t written = dataSize;
    const platform::Status dataStatus =
        callTunnelPhase(connection, exporter->tunnelDataSelector, input, data.buffer.get(), &written);
    if (dataStatus != platform::kSuccess) {
        SetAPIErrorMessage("executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data");
        return Status::failure(Reason::CallRefused, "tunnel data phase", dataStatus);
    }
    // A driver that claims more than the block holds must not send the
    // caller's decoders past its end.
    data.size = std::min<std::uint64_t>(written, dataSize);
    return data;
}

int executeTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter, const SelectorPair* pair,
                         TunnelRequest* request, void** buffer, std::uint64_t* size) {
    TunnelRequest scratch{};
    TunnelRequest& req = request != nullptr ? *request : scratch;
    req.length = 0;
    req.address = 0;
    // The checks of the connection and the row come first, and record their
    // messages, even without somewhere to hand a buffer back.
    if (connection == 0 || exporter == nullptr || exporter->tunnelSizeSelector == 0 ||
        exporter->tunnelDataSelector == 0) {
        return runTunnelCommand(connection, exporter, pair, req).ok() ? 1 : 0;
    }
    // Without somewhere to hand the buffer back, a fetched buffer would be lost.
    if (buffer == nullptr || size == nullptr) return 0;

    req.length = static_cast<std::uint32_t>(*size);
    req.address = reinterpret_cast<std::uintptr_t>(buffer);
    diag::Result<TunnelData> fetched = runTunnelCommand(connection, exporter, pair, req);
    if (!fetched) {
        // A refused size phase also says there is no buffer.
        if (fetched.reason() == diag::Reason::NotFound) {
            *buffer = nullptr;
            *size = 0;
        }
        return 0;
    }
    *size = fetched->size;
    *buffer = fetched->buffer.release();
    return 1;
}

}  // namespace nandinfo
