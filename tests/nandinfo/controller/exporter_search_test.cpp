// Choosing the controller: table order decides, an unopenable controller is
// passed over only by the opening search, and every failure says so on the
// stream the caller's tools read.
#include "controller_fixture.hpp"
#include "nandinfo/controller/asp_connection.hpp"
#include "nandinfo/controller/exporter_search.hpp"
#include "platform/registry_ref.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

using ExporterSearch = ControllerTest;

TEST_F(ExporterSearch, TableOrderDecidesNotRegistryOrder) {
    addController("RIRArozida", "rira");
    addController("ZorvaEmbeddedNVMeController", "embedded");

    const nand_exporter_t* row = nullptr;
    platform::RegistryRef service(platform::registry(), findNandExporter(&row));
    ASSERT_TRUE(service);
    EXPECT_EQ(row, &nand_exporters[1]);
    EXPECT_EQ(platform::registry().className(service.get()), "ZorvaEmbeddedNVMeController");
    EXPECT_LOG(device, "syslog", -1, "notice",
               "NANDInfo: findNandExporter: Controller found: ZorvaEmbeddedNVMeController\n");
}

TEST_F(ExporterSearch, NoControllerGivesTheTerminatorRow) {
    const nand_exporter_t* row = nullptr;
    EXPECT_EQ(findNandExporter(&row), 0u);
    EXPECT_EQ(row, &nand_exporters[kNandExporterCount - 1]);

    row = &nand_exporters[0];
    EXPECT_FALSE(findNandExporterNew(&row));
    EXPECT_EQ(row, &nand_exporters[kNandExporterCount - 1]);
    EXPECT_TRUE(device.logs().lines().empty()) << describeLogs(device.logs());
}

TEST_F(ExporterSearch, OpeningSearchPassesOverAControllerThatCannotBeOpened) {
    addEntry("ans3", "ZorvaANS3NVMeController", nullptr);  // no driver: open fails
    auto rira = addController("RIRArozida", "rira");

    const nand_exporter_t* plain = nullptr;
    platform::RegistryRef first(platform::registry(), findNandExporter(&plain));
    EXPECT_EQ(plain, &nand_exporters[0]);  // never opens, so the first class present wins

    const nand_exporter_t* row = nullptr;
    ASSERT_TRUE(findNandExporterNew(&row));
    // A copy of the table's row, holding the handles; the table is never written.
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->className, nand_exporters[2].className);
    EXPECT_EQ(row->parseFTL, nand_exporters[2].parseFTL);
    EXPECT_EQ(nand_exporters[2].connection, 0u);
    EXPECT_EQ(nand_exporters[2].service, 0u);
    EXPECT_NE(row->connection, 0u);
    EXPECT_EQ(platform::registry().className(row->service), "RIRArozida");
    EXPECT_EQ(rira->opens(), 1u);
    EXPECT_EQ(stdoutText(), "NANDInfo_ixr: findNandExporterNew: Controller found: RIRArozida\n");
    // The failed candidate left nothing behind: only the chosen pair and `first` are live.
    EXPECT_EQ(device.registry().live().connections, 1u);
    EXPECT_EQ(device.registry().live().entries, 2u);

    const nand_exporter_t copy = *row;
    ReleaseIOInterfaces(copy);
    EXPECT_EQ(rira->closes(), 1u);
    // The handles stay in the row handed out until the next search overwrites them.
    EXPECT_EQ(row->connection, copy.connection);
}

TEST_F(ExporterSearch, ANDConnectReleasesTheServiceAndReportsOpenFailures) {
    const nand_exporter_t* row = nullptr;
    EXPECT_EQ(ANDConnect(&row), 0u);
    EXPECT_EQ(stderrText(), "No class found");

    device.logs().clear();
    addEntry("ans3", "ZorvaANS3NVMeController", nullptr);
    EXPECT_EQ(ANDConnect(&row), 0u);
    EXPECT_EQ(row, &nand_exporters[0]);
    EXPECT_EQ(stderrText(), "IOServiceOpen failed for class 'ZorvaANS3NVMeController', result 0xe00002c7\n");
}

TEST_F(ExporterSearch, ANDConnectAndDisconnect) {
    auto driver = addController("ZorvaANS3NVMeController");
    const nand_exporter_t* row = nullptr;
    const platform::Handle connection = ANDConnect(&row);
    ASSERT_NE(connection, 0u);
    EXPECT_EQ(device.registry().live().entries, 0u);  // only the connection remains
    EXPECT_EQ(ANDDisconnect(connection), 0);
    EXPECT_EQ(driver->closes(), 1u);
    EXPECT_NE(ANDDisconnect(connection), 0);
    EXPECT_EQ(stderrText(), "closing connection to service failed\n");
}

TEST_F(ExporterSearch, ASPConnectionWithoutControllerHoldsNothing) {
    ASPConnection record{};
    EXPECT_EQ(openASPConnection(&record), 0);
    EXPECT_EQ(record.service, 0u);
    EXPECT_EQ(record.connection, 0u);
    EXPECT_EQ(stderrText(), "Can't get ASP Connection, no matching service!\n");
}

TEST_F(ExporterSearch, ASPConnectionOpenFailure) {
    addEntry("ans3", "ZorvaANS3NVMeController", nullptr);
    ASPConnection record{};
    EXPECT_EQ(openASPConnection(&record), 0);
    EXPECT_EQ(record.service, 0u);
    EXPECT_EQ(record.connection, 0u);
    EXPECT_EQ(stderrText(),
              "IOServiceOpen failed for class 'ZorvaANS3NVMeController', result 0xe00002c7\n"
              "Can't get ASP Connection!\n");
    // Both say the controller could not be opened, which the tools fold into
    // the platform's account of why, when it has one.
    for (const sim::LogLine& line : device.logs().lines()) {
        if (line.channel == "stderr") {
            EXPECT_EQ(line.kind, platform::LineKind::controllerOpenFailed) << line.text;
        }
    }
}

TEST_F(ExporterSearch, ASPConnectionOpenAndClose) {
    auto driver = addController("ZorvaANS3NVMeController");
    ASPConnection record{};
    ASSERT_EQ(openASPConnection(&record), 1);
    EXPECT_EQ(record.exporter, &nand_exporters[0]);
    EXPECT_NE(record.service, 0u);
    EXPECT_NE(record.connection, 0u);
    closeASPConnection(&record);
    EXPECT_EQ(record.service, 0u);
    EXPECT_EQ(record.connection, 0u);
    EXPECT_EQ(driver->opens(), 1u);
    EXPECT_EQ(driver->closes(), 1u);
    EXPECT_EQ(stderrText(), "");
}

}  // namespace
