// A tunnel command as the library sends it, against the current device: the
// tests of the default device's synthetic controller read its answers so.
#pragma once

#include <cstdint>

#include "nandinfo/controller/asp_connection.hpp"
#include "nandinfo/controller/tunnel.hpp"

namespace tooltest {

struct Fetched {
    int ok = 0;
    nandinfo::TunnelBuffer buffer;
    std::uint64_t size = 0;
};

// `index` is the request's MSP number; 0 for every other command.
inline Fetched fetch(const nandinfo::ASPConnection& connection, const nandinfo::SelectorPair* pair,
                     std::uint32_t index = 0) {
    nandinfo::TunnelRequest request{};
    request.index = index;
    Fetched f;
    f.ok = nandinfo::executeTunnelCommand(connection.connection, connection.exporter, pair, &request, f.buffer, f.size);
    return f;
}

}  // namespace tooltest
