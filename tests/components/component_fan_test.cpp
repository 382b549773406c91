// The fan reporter against the simulated thermal driver: presence, the fan
// speed, every failure line with its signed decimal status, and that the
// service and the connection are always given back.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_fan.hpp"
#include "platform/sim/drivers/thermal_driver.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Written as unsigned hex and cast to the signed status, because the log lines print signed
// decimals.
constexpr platform::Status kInjected = static_cast<platform::Status>(0xe00002d8u);  // -536870184
constexpr const char* kNoService = "No matching service found.";

class Fan : public SimTest {
protected:
    // The registry and the test share the driver, so a test can change the speed later and read
    // the call counters. The result of addEntry is checked with EXPECT, since ASSERT cannot be
    // used in a function that returns a value.
    std::shared_ptr<sim::ThermalDriver> addThermal(std::uint64_t speed = 1800) {
        auto driver = std::make_shared<sim::ThermalDriver>(sim::ThermalConfig{speed, {}});
        sim::EntryDescriptor descriptor;
        descriptor.id = "thermal";
        descriptor.className = "ZorvaPMPThermal";
        descriptor.driver = driver;
        const diag::Status added = device.registry().addEntry(std::move(descriptor));
        EXPECT_TRUE(added) << added.message();
        return driver;
    }

    // The host's two calls, in order.
    pv::Value report(bool* present = nullptr) {
        const bool answer = reporter.isPresent();
        if (present != nullptr) *present = answer;
        pv::Value attributes = pv::Dictionary();
        reporter.populateAttributes(attributes);
        return attributes;
    }

    diag::ComponentFan reporter;
};

TEST_F(Fan, NoThermalServiceIsAbsentWithANullSpeed) {
    // Starts as the opposite of the expected answer, so a report that failed to write it would be
    // noticed.
    bool present = true;
    const pv::Value attributes = report(&present);
    EXPECT_FALSE(present);
    EXPECT_EQ(attributes.keys(), std::vector<std::string>{"currentSpeed"});
    EXPECT_TRUE(attributes.get("currentSpeed").isNull());
    // Two lines because isPresent and populateAttributes each search for the service themselves.
    EXPECT_LOG_COUNT(device, "diag", 6, "error", kNoService, 2);
    EXPECT_EQ(device.logs().lines().size(), 2u) << describeLogs(device.logs());
}

TEST_F(Fan, DriverSpeedIsAnUnsignedNumber) {
    auto driver = addThermal(1800);
    bool present = false;
    const pv::Value attributes = report(&present);
    EXPECT_TRUE(present);
    EXPECT_EQ(attributes.get("currentSpeed"), pv::U64(1800));
    // One connection for both calls: reading the speed needs it, so the presence check must do
    // without one.
    EXPECT_EQ(driver->opens(), 1u);
    EXPECT_EQ(driver->closes(), 1u);
    EXPECT_EQ(device.logs().lines().size(), 0u) << describeLogs(device.logs());

    driver->setFanSpeed(UINT64_MAX);
    // The largest value shows that the speed stays unsigned all the way; read as a signed number
    // it would be -1.
    EXPECT_EQ(reporter.currentFanSpeed(), pv::U64(UINT64_MAX));
}

TEST_F(Fan, EachFailureWritesItsLine) {
    struct Case {
        const char* label;
        std::function<void(sim::Device&, sim::ThermalDriver&)> arrange;
        const char* line;
        // The speed survives faults that come after it was read, so failing to close or release
        // costs a log line but not the value.
        bool speedKept;
        // False only where opening fails, because the driver is then not asked at all.
        bool callReached;
    };
    const Case cases[] = {
        {"open fails", [](sim::Device& d, sim::ThermalDriver&) { d.faults().failing.insert("registry.open"); },
         "Failed to open connection (err = -536870184).", false, false},
        {"fan-speed call fails",
         [](sim::Device&, sim::ThermalDriver& t) {
             t.addFault({1, static_cast<platform::Status>(0xe00002c2u)});
         },
         "PMPThermal fan speed retrieval failed (err = -536870206).", false, true},
        {"close fails", [](sim::Device& d, sim::ThermalDriver&) { d.faults().failing.insert("registry.close"); },
         "Failed to close connection (err = -536870184).", true, true},
        {"release fails", [](sim::Device& d, sim::ThermalDriver&) { d.faults().failing.insert("registry.release"); },
         "Failed to release service (err = -536870184).", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sim::Device local;
        local.install();
        // The status given by failing registry calls. The driver's own fault carries a different
        // one, so the expected lines also show which call's status was printed.
        local.faults().status = kInjected;
        local.faults().tracing = true;
        auto driver = std::make_shared<sim::ThermalDriver>(sim::ThermalConfig{1800, {}});
        sim::EntryDescriptor descriptor;
        descriptor.id = "thermal";
        descriptor.className = "ZorvaPMPThermal";
        descriptor.driver = driver;
        ASSERT_TRUE(local.registry().addEntry(std::move(descriptor)));
        c.arrange(local, *driver);

        const pv::Value speed = reporter.currentFanSpeed();
        EXPECT_EQ(speed, c.speedKept ? pv::U64(1800) : pv::Value());
        EXPECT_TRUE(local.logs().contains("diag", 6, "error", c.line)) << describeLogs(local.logs());
        EXPECT_EQ(local.logs().lines().size(), 1u) << describeLogs(local.logs());
        EXPECT_EQ(driver->scalarCalls(), c.callReached ? 1u : 0u);
        // A connection that was opened is closed, even after a failed call.
        EXPECT_EQ(driver->closes(), driver->opens());
        const auto& trace = local.faults().trace;
        const bool closed = std::find(trace.begin(), trace.end(), "registry.close") != trace.end();
        // The trace records the attempt to close, which must be made exactly when the connection
        // was opened. callReached can stand for that, since each case that opens also reaches the
        // call.
        EXPECT_EQ(closed, c.callReached) << "close attempted without an open connection, or skipped";
        // Also required where the release reports a failure: the handle must be gone all the same.
        expectNoLeftoverHandles(local);
    }
    // Puts the fixture's device back in place of the last case's own.
    device.install();
}

TEST_F(Fan, ScopedOperationsRunTheirBlockOnceAndGiveTheResourceBack) {
    std::vector<platform::Handle> seen;
    // No thermal service exists yet. The blocks still run once each, with handle 0, so a block
    // must be ready for 0 and cannot take being called as proof of a service.
    reporter.performThermalServiceOperationUsingBlock([&](platform::Handle h) { seen.push_back(h); });
    reporter.performThermalConnectionOperationUsingBlock([&](platform::Handle h) { seen.push_back(h); });
    EXPECT_EQ(seen, (std::vector<platform::Handle>{0, 0}));

    addThermal();
    seen.clear();
    reporter.performThermalServiceOperationUsingBlock([&](platform::Handle h) {
        seen.push_back(h);
        EXPECT_EQ(device.registry().className(h), "ZorvaPMPThermal");
    });
    // The connection is open while the block runs and closed once the call returns, so the handle
    // must not be used later; the copies in seen are only compared with 0.
    reporter.performThermalConnectionOperationUsingBlock([&](platform::Handle h) {
        seen.push_back(h);
        EXPECT_EQ(device.registry().live().connections, 1u);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], 0u);
    EXPECT_NE(seen[1], 0u);
    // Neither the service nor the connection is still held after both calls.
    EXPECT_EQ(device.registry().live().total(), 0u);
}

}  // namespace
