// The two-phase tunnel command: the size phase asks the driver how many bytes
// the buffer of a command holds, the data phase fetches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "nandinfo/controller/nand_exporter.hpp"
#include "platform/result.hpp"
#include "platform/types.hpp"

namespace nandinfo {

// The message of a failed size phase: the driver gave no size for the command.
inline constexpr const char* kTunnelSizePhaseFailedMessage =
    "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size";

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

// Owner of a buffer that executeTunnelCommand handed out.
using TunnelBuffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// A buffer that a tunnel command fetched: `size` bytes are the driver's.
struct TunnelData {
    TunnelBuffer buffer;
    std::uint64_t size = 0;
};

// One phase: calls struct method `selector` with the encoded request as input,
// or with no input when `request` is null.
platform::Status callTunnelPhase(platform::Handle connection, std::uint32_t selector, const TunnelRequest* request,
                                 void* output, std::size_t* outputSize);

// Both phases, as executeTunnelCommand below; the request's length and
// address are the caller's. Failures record the library error message; a
// refused size phase (the driver has no such buffer) is NotFound, a refused
// data phase CallRefused.
diag::Result<TunnelData> runTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter,
                                          const SelectorPair* pair, TunnelRequest& request);

// Runs `pair`'s command on the row's tunnel selectors (without a pair, both
// phases are called with no input). 1 on success: `buffer` then holds a new
// zero-filled block that the caller frees with std::free, and `size` the
// number of bytes the driver reported for it (never more than the block
// holds). 0 on failure, with the library error message recorded.
int executeTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter, const SelectorPair* pair,
                         TunnelRequest* request, void** buffer, std::uint64_t* size);

// The same, with the buffer handed to an owner.
inline int executeTunnelCommand(platform::Handle connection, const nand_exporter_t* exporter, const SelectorPair* pair,
                                TunnelRequest* request, TunnelBuffer& buffer, std::uint64_t& size) {
    void* raw = nullptr;
    const int ok = executeTunnelCommand(connection, exporter, pair, request, &raw, &size);
    buffer.reset(static_cast<std::uint8_t*>(raw));
    return ok;
}

}  // namespace nandinfo
