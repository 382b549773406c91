// The one way the library reaches a driver: find the service, open a
// connection, run tunnel commands (both phases, or one phase at a time), close
// the connection and release the service. Whatever it holds is given back
// when it goes, on every path; close() is there for callers that must know
// whether the close itself succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "nandinfo/controller/nand_exporter.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "platform/result.hpp"
#include "platform/types.hpp"

namespace nandinfo {

class ControllerConnection {
public:
    // Holds nothing.
    ControllerConnection() = default;
    ~ControllerConnection() { release(); }
    ControllerConnection(ControllerConnection&& other) noexcept { *this = std::move(other); }
    ControllerConnection& operator=(ControllerConnection&& other) noexcept;
    ControllerConnection(const ControllerConnection&) = delete;
    ControllerConnection& operator=(const ControllerConnection&) = delete;

    // The first row of the library state's exporter table, in table order,
    // whose class has a registry service; the service is held, not yet open.
    // Says so in the system log. NotFound when no row has one.
    static diag::Result<ControllerConnection> find();

    // The first row whose controller can also be opened (a refused open goes
    // on with the next row). Says so on standard output. NotFound when none.
    static diag::Result<ControllerConnection> findAndOpen();

    // The first service of a class outside the exporter table; no row.
    static diag::Result<ControllerConnection> findClass(std::string_view className);

    // Opens a connection of type 0 to the held service. On a refusal, a
    // connection that the attempt produced is closed again; the service stays
    // held. OpenRefused carries the platform's status.
    diag::Status open();

    // Both phases of `pair`'s command on the row's tunnel selectors (see
    // executeTunnelCommand, whose contract this is; failures record the
    // library error message).
    diag::Result<TunnelData> tunnel(const SelectorPair* pair, TunnelRequest& request) const;

    // One phase, for callers that handle the phases themselves: the size
    // phase's byte count, or the data phase's bytes written into `out`.
    // CallRefused carries the driver's status. Nothing is recorded.
    diag::Result<std::uint32_t> tunnelSize(std::uint32_t command, std::uint32_t flags) const;
    diag::Result<std::size_t> tunnelData(std::uint32_t command, std::uint32_t flags, std::span<std::uint8_t> out) const;

    // A struct method call outside the tunnel; the bytes written into `out`.
    diag::Result<std::size_t> call(std::uint32_t selector, std::span<std::uint8_t> out) const;

    // Closes the connection when one is open; CallRefused when the close
    // failed (the connection is let go either way).
    diag::Status close();

    // Closes the connection, then releases the service (each when held).
    void release() noexcept;

    // The chosen exporter row (null for findClass), and the handles held.
    const nand_exporter_t* row() const noexcept { return row_; }
    platform::Handle service() const noexcept { return service_; }
    platform::Handle connection() const noexcept { return connection_; }
    bool isOpen() const noexcept { return connection_ != 0; }

    // Hands both handles to a caller that gives them back itself; this object
    // then holds nothing.
    std::pair<platform::Handle, platform::Handle> detach() noexcept;

private:
    ControllerConnection(const nand_exporter_t* row, platform::Handle service) : row_(row), service_(service) {}

    const nand_exporter_t* row_ = nullptr;
    platform::Handle service_ = 0;
    platform::Handle connection_ = 0;
};

// The terminator row of the library state's exporter table: what the search
// functions hand out when no row matched.
const nand_exporter_t* exporterTerminatorRow();

}  // namespace nandinfo
