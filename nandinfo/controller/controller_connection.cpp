/*
 * Finds a flash controller by walking the exporter table, opens it, and runs driver calls on it.
 * One object owns the service and the connection, and a handle of 0 means not held. The finders
 * return an object holding a service, which must be opened before any tunnel or struct call.
 * Moving or detaching zeroes the source's handles, so each handle is given back once.
 */
#include "nandinfo/controller/controller_connection.hpp"

#include <array>

#include "nandinfo/controller/library_state.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"
#include "platform/registry_ref.hpp"
#include "platform/wire.hpp"

namespace nandinfo {
namespace {

using diag::Reason;
using diag::Result;
using diag::Status;

// A failed matching description counts as a class that is absent.
platform::Handle firstService(platform::Registry& registry, std::string_view className) {
    const pv::Value matching = registry.serviceMatching(className);
    if (!matching) return 0;
    return registry.getMatchingService(matching);
}

// The rows the search walks, up to (not including) the terminator row.
std::span<const nand_exporter_t> searchedRows(const LibraryState& state) {
    // The walk stops at the first row with a null class name or at the end of the table. With five
    // rows and a null name at index 3, rows 0 to 2 are searched.
    std::span<const nand_exporter_t> rows = state.exporters;
    std::size_t n = 0;
    while (n < rows.size() && rows[n].className != nullptr) ++n;
    return rows.first(n);
}

}  // namespace

const nand_exporter_t* exporterTerminatorRow() {
    const std::shared_ptr<LibraryState> state = libraryState();
    const std::span<const nand_exporter_t> rows = state->exporters;
    // With four rows and the null name at index 3, three are searched and row 3 is returned. With
    // no null name all four are searched, and index 4 would lie past the end, so the built-in
    // table's last row is used.
    const std::span<const nand_exporter_t> searched = searchedRows(*state);
    // A table without its terminator row hands out the table's own.
    return searched.size() < rows.size() ? &rows[searched.size()] : &nand_exporters[kNandExporterCount - 1];
}

ControllerConnection& ControllerConnection::operator=(ControllerConnection&& other) noexcept {
    if (this != &other) {
        // What this object holds is given back first, since overwriting the handles would leak
        // them. The self-move test above keeps an object from releasing its own handles. The move
        // constructor comes here too, with both handles still 0.
        release();
        row_ = std::exchange(other.row_, nullptr);
        service_ = std::exchange(other.service_, 0);
        connection_ = std::exchange(other.connection_, 0);
    }
    return *this;
}

Result<ControllerConnection> ControllerConnection::find() {
    platform::Registry& registry = platform::registry();
    const std::shared_ptr<LibraryState> state = libraryState();
    // Table order is the priority: the first class with a service wins, even if its driver would
    // later refuse to open.
    for (const nand_exporter_t& row : searchedRows(*state)) {
        const platform::Handle service = firstService(registry, row.className);
        if (service == 0) continue;
        platform::sysLog(platform::SysLevel::Notice, "NANDInfo: findNandExporter: Controller found: %s\n",
                         row.className);
        return ControllerConnection(&row, service);
    }
    return Status::failure(Reason::NotFound, "flash controller");
}

Result<ControllerConnection> ControllerConnection::findAndOpen() {
    platform::Registry& registry = platform::registry();
    const std::shared_ptr<LibraryState> state = libraryState();
    for (const nand_exporter_t& row : searchedRows(*state)) {
        // The candidate owns the service before the open is tried, so leaving the iteration on a
        // refusal releases it and the search can go on.
        ControllerConnection candidate(&row, firstService(registry, row.className));
        if (candidate.service_ == 0) continue;
        if (!candidate.open().ok()) continue;  // the candidate gives its service back
        platform::consoleOut("NANDInfo_ixr: findNandExporterNew: Controller found: %s\n", row.className);
        return candidate;
    }
    return Status::failure(Reason::NotFound, "flash controller that opens");
}

Result<ControllerConnection> ControllerConnection::findClass(std::string_view className) {
    const platform::Handle service = firstService(platform::registry(), className);
    if (service == 0) return Status::failure(Reason::NotFound, std::string(className));
    // The row stays null, so the single tunnel phases answer BadInput on this object even once it
    // is open. Only call() works without a row.
    return ControllerConnection(nullptr, service);
}

Status ControllerConnection::open() {
    if (service_ == 0) return Status::failure(Reason::BadInput, "open: no service");
    // Opening twice keeps the first connection and succeeds.
    if (connection_ != 0) return Status::success();
    platform::Registry& registry = platform::registry();
    platform::Handle opened = 0;
    const platform::Status status = registry.open(service_, 0, opened);
    if (status != platform::kSuccess) {
        // A refused open may still have produced a connection.
        if (opened != 0) registry.close(opened);
        return Status::failure(Reason::OpenRefused, "open", status);
    }
    connection_ = opened;
    return Status::success();
}

Result<TunnelData> ControllerConnection::tunnel(const SelectorPair* pair, TunnelRequest& request) const {
    // The caller's request may be left over from an earlier command, so both fields are cleared
    // before each run.
    request.length = 0;
    request.address = 0;
    return runTunnelCommand(connection_, row_, pair, request);
}

Result<std::uint32_t> ControllerConnection::tunnelSize(std::uint32_t command, std::uint32_t flags) const {
    if (row_ == nullptr || connection_ == 0) return Status::failure(Reason::BadInput, "tunnel size phase");
    const TunnelRequest request{command, flags, 0, 0, 0};
    // Zero-filled, so bytes the driver does not write read as 0. An answer of 00 02 followed by
    // nothing gives 512 in little-endian order.
    std::array<std::uint8_t, platform::wire::kTunnelSizeAnswerSize> answer{};
    std::size_t answerSize = answer.size();
    const platform::Status status =
        callTunnelPhase(connection_, row_->tunnelSizeSelector, &request, answer.data(), &answerSize);
    if (status != platform::kSuccess) return Status::failure(Reason::CallRefused, "tunnel size phase", status);
    return platform::wire::loadLE32(answer, 0);
}

Result<std::size_t> ControllerConnection::tunnelData(std::uint32_t command, std::uint32_t flags,
                                                     std::span<std::uint8_t> out) const {
    if (row_ == nullptr || connection_ == 0) return Status::failure(Reason::BadInput, "tunnel data phase");
    const TunnelRequest request{command, flags, 0, 0, 0};
    std::size_t written = out.size();
    const platform::Status status =
        callTunnelPhase(connection_, row_->tunnelDataSelector, &request, out.data(), &written);
    if (status != platform::kSuccess) return Status::failure(Reason::CallRefused, "tunnel data phase", status);
    // The driver's count may exceed the buffer, and callers use it as the length of valid data. A
    // reported 5000 for a 4096-byte buffer becomes 4096.
    return std::min(written, out.size());
}

Result<std::size_t> ControllerConnection::call(std::uint32_t selector, std::span<std::uint8_t> out) const {
    if (connection_ == 0) return Status::failure(Reason::BadInput, "call: no connection");
    std::size_t written = out.size();
    // The selector goes to the driver as given and the input is empty, so neither a row nor a
    // tunnel request is involved.
    const platform::Status status =
        platform::registry().callStructMethod(connection_, selector, {}, out.data(), &written);
    if (status != platform::kSuccess) return Status::failure(Reason::CallRefused, "call", status);
    return std::min(written, out.size());
}

Status ControllerConnection::close() {
    if (connection_ == 0) return Status::success();
    // The handle is zeroed before the status is known, so a failed close is not repeated by the
    // destructor. The service stays held, and open() can be called again.
    const platform::Status status = platform::registry().close(std::exchange(connection_, 0));
    if (status != platform::kSuccess) return Status::failure(Reason::CallRefused, "close", status);
    return Status::success();
}

void ControllerConnection::release() noexcept {
    if (connection_ == 0 && service_ == 0) return;
    platform::Registry& registry = platform::registry();
    // The connection is closed before its service is released. Close failures are dropped here
    // because this also runs in the destructor and in move assignment; a caller that needs the
    // status uses close() first.
    if (connection_ != 0) registry.close(std::exchange(connection_, 0));
    if (service_ != 0) registry.release(std::exchange(service_, 0));
}

std::pair<platform::Handle, platform::Handle> ControllerConnection::detach() noexcept {
    // Returned in the order service, connection. With both fields at 0 the destructor gives
    // nothing back, while row() still answers the chosen row.
    return {std::exchange(service_, 0), std::exchange(connection_, 0)};
}

}  // namespace nandinfo
