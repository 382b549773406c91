/*
 * Fills a caller's record with a driver service and a connection to it, and empties it again.
 * Opening finds the service first, then connects, and any failure runs the close routine, so a
 * failed open leaves both handles 0.
 */
#include "nandinfo/controller/asp_connection.hpp"

#include "nandinfo/controller/exporter_search.hpp"
#include "platform/log_format.hpp"

namespace nandinfo {

int openASPConnection(ASPConnection* connection) {
    if (connection == nullptr) return 0;
    connection->service = findNandExporter(&connection->exporter);
    if (connection->service == 0) {
        platform::consoleErr("Can't get ASP Connection, no matching service!\n");
        closeASPConnection(connection);
        return 0;
    }
    // The table is searched a second time for the connection itself.
    connection->connection = ANDConnect(&connection->exporter);
    // An open connection is not enough: a row with a different getStatsSelectors function is
    // refused, and the close below gives its handles back.
    if (connection->exporter != nullptr && connection->exporter->getStatsSelectors == ASPGetStatsSelectors &&
        connection->connection != 0) {
        return 1;
    }
    platform::consoleErr(platform::LineKind::controllerOpenFailed, "Can't get ASP Connection!\n");
    closeASPConnection(connection);
    return 0;
}

void closeASPConnection(ASPConnection* connection) {
    if (connection == nullptr) return;
    platform::Registry& registry = platform::registry();
    // The connection goes before the service it was opened on. Zeroing each handle makes a second
    // close do nothing.
    if (connection->connection != 0) {
        registry.close(connection->connection);
        connection->connection = 0;
    }
    if (connection->service != 0) {
        registry.release(connection->service);
        connection->service = 0;
    }
}

}  // namespace nandinfo
