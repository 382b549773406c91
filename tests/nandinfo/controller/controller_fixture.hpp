// A simulated device with flash controllers and firmware image services built
// in code, so that tests can reach the driver objects behind the entries.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/controller/nand_exporter.hpp"
#include "platform/wire.hpp"
#include "platform/platform.hpp"
#include "platform/sim/drivers/ean_driver.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "support/sim_fixture.hpp"

namespace controller_test {

// A tunnel request as the driver received it.
struct SeenRequest {
    std::uint32_t command = 0;
    std::uint32_t flags = 0;
    std::uint32_t index = 0;
    std::uint32_t length = 0;
    std::uint64_t address = 0;
};

inline SeenRequest decodeRequest(const std::vector<std::uint8_t>& in) {
    const auto r = platform::wire::decodeTunnelRequest(in);
    if (!r) return {};
    return {r->command, r->flags, r->index, r->length, r->address};
}

// A copy of the exporter table that the current library state searches
// instead of the table itself, for tests that change a row. Made in the test
// body, once the device is installed.
class ExporterTableCopy {
public:
    ExporterTableCopy() {
        std::copy(std::begin(nandinfo::nand_exporters), std::end(nandinfo::nand_exporters), rows_.begin());
        nandinfo::libraryState()->exporters = rows_;
    }
    ~ExporterTableCopy() { nandinfo::libraryState()->exporters = nandinfo::nand_exporters; }
    ExporterTableCopy(const ExporterTableCopy&) = delete;
    ExporterTableCopy& operator=(const ExporterTableCopy&) = delete;
    nandinfo::nand_exporter_t& operator[](std::size_t i) { return rows_.at(i); }

private:
    std::array<nandinfo::nand_exporter_t, nandinfo::kNandExporterCount> rows_{};
};

// A connection closed when the test body ends, before the fixture looks for
// leftover handles.
class ScopedConnection {
public:
    explicit ScopedConnection(platform::Handle connection) : connection_(connection) {}
    ~ScopedConnection() {
        if (connection_ != 0) platform::registry().close(connection_);
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    platform::Handle get() const { return connection_; }

private:
    platform::Handle connection_;
};

class ControllerTest : public SimTest {
protected:
    // An "IOService" entry of that class; without a driver, opening it fails.
    void addEntry(const std::string& id, const std::string& className, std::shared_ptr<sim::Driver> driver) {
        sim::EntryDescriptor descriptor;
        descriptor.id = id;
        descriptor.className = className;
        descriptor.driver = std::move(driver);
        const diag::Status added = device.registry().addEntry(std::move(descriptor));
        ASSERT_TRUE(added) << added.message();
    }

    std::shared_ptr<sim::NandControllerDriver> addController(const std::string& className,
                                                             const std::string& id = "nand") {
        auto driver = std::make_shared<sim::NandControllerDriver>();
        addEntry(id, className, driver);
        return driver;
    }

    std::shared_ptr<sim::EanDriver> addEan() {
        auto driver = std::make_shared<sim::EanDriver>();
        addEntry("ean", "ZorvaNVMeEAN", driver);
        return driver;
    }

    std::string stdoutText() const { return device.logs().joined("stdout"); }
    std::string stderrText() const { return device.logs().joined("stderr"); }
};

}  // namespace controller_test
