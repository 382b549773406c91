/*
 * Reads one scalar value from a driver by nesting two scoped operations: the connection operation
 * runs inside the service operation, so the connection is closed before the service it was opened
 * on is released. Each operation passes its block a handle, or 0 on failure, and the block runs in
 * both cases, so callers test the handle rather than a return code. Failures are logged where they
 * occur, and a failed reading ends as a null attribute.
 */
#include "components/component_fan.hpp"

#include <cstdint>

#include "platform/log_format.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {
namespace {

using platform::DiagLevel;
using platform::Handle;
using platform::Status;

constexpr int kLogCategory = 6;
constexpr std::string_view kThermalServiceClass = "ZorvaPMPThermal";
constexpr std::uint32_t kConnectionType = 0;
constexpr std::uint32_t kFanSpeedSelector = 1;

template <typename... Args> void logError(std::string_view fmt, const Args&... args) {
    platform::diagLog(kLogCategory, DiagLevel::Error, fmt, args...);
}

// Gives the service back when the operation ends, saying so when that fails.
class ServiceRelease {
public:
    explicit ServiceRelease(Handle service) noexcept : service_(service) {}
    ~ServiceRelease() {
        const Status status = platform::registry().release(service_);
        if (status != platform::kSuccess) logError("Failed to release service (err = %d).", status);
    }
    ServiceRelease(const ServiceRelease&) = delete;
    ServiceRelease& operator=(const ServiceRelease&) = delete;

private:
    Handle service_;
};

// Closes the connection when the operation ends, saying so when that fails.
class ConnectionClose {
public:
    // Keeps a reference, not a copy, so the variable in the calling scope also turns to 0 once the
    // connection is closed.
    explicit ConnectionClose(Handle& connection) noexcept : connection_(connection) {}
    ~ConnectionClose() {
        if (connection_ == 0) return;
        const Status status = platform::registry().close(connection_);
        if (status != platform::kSuccess) logError("Failed to close connection (err = %d).", status);
        connection_ = 0;
    }
    ConnectionClose(const ConnectionClose&) = delete;
    ConnectionClose& operator=(const ConnectionClose&) = delete;

private:
    Handle& connection_;
};

}  // namespace

void ComponentFan::performThermalServiceOperationUsingBlock(const ServiceBlock& block) {
    platform::Registry& registry = platform::registry();
    const Handle service = registry.getMatchingService(registry.serviceMatching(kThermalServiceClass));
    if (service == 0) {
        logError("No matching service found.");
        // The block still runs without a service, which lets isPresent and the connection
        // operation learn of the absence through the same path.
        block(0);
        return;
    }
    const ServiceRelease release(service);
    block(service);
}

void ComponentFan::performThermalConnectionOperationUsingBlock(const ConnectionBlock& block) {
    performThermalServiceOperationUsingBlock([&](Handle service) {
        Handle connection = 0;
        if (service != 0) {
            const platform::Status status = platform::registry().open(service, kConnectionType, connection);
            if (status != platform::kSuccess) {
                logError("Failed to open connection (err = %d).", status);
                // A handle left behind by a failed open is discarded, so the guard below has
                // nothing to close and the block sees 0.
                connection = 0;
            }
        }
        const ConnectionClose close(connection);
        block(connection);
    });
}

bool ComponentFan::isPresent() {
    bool found = false;
    performThermalServiceOperationUsingBlock([&](Handle service) { found = service != 0; });
    return found;
}

pv::Value ComponentFan::currentFanSpeed() {
    // Stays none unless the driver call succeeds; populateAttributes then reports null.
    pv::Value speed;
    performThermalConnectionOperationUsingBlock([&](Handle connection) {
        if (connection == 0) return;
        std::uint64_t output = 0;
        // Passed by address: it goes in as the room in output, one value.
        std::uint32_t outputCount = 1;
        const platform::Status status =
            platform::registry().callScalarMethod(connection, kFanSpeedSelector, {}, &output, &outputCount);
        if (status != platform::kSuccess) {
            logError("PMPThermal fan speed retrieval failed (err = %d).", status);
            return;
        }
        speed = pv::U64(output);
    });
    return speed;
}

void ComponentFan::populateAttributes(pv::Value& attributes) {
    attributes.set("currentSpeed", numberOrNull(currentFanSpeed()));
}

}  // namespace diag
