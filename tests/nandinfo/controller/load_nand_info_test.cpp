// Fetching and decoding the legacy statistics buffer in one call: every way it
// can fail, what the parse operation is handed, and that the connection and
// the service are always given back.
#include <cstring>
#include <optional>
#include <string>

#include "controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/load_nand_info.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "support/wire_text.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

// What the stub parse operation was handed.
struct ParseCall {
    int calls = 0;
    LegacyStatsContext* cxt = nullptr;
    std::string bytes;
    std::uint32_t size = 0;
    int result = 7;
} gParse;

int stubParse(LegacyStatsContext* cxt, const void* buffer, std::uint32_t size) {
    ++gParse.calls;
    gParse.cxt = cxt;
    gParse.size = size;
    gParse.bytes.assign(static_cast<const char*>(buffer), size);
    return gParse.result;
}

std::string word(std::uint64_t v) { return wire_text::leText(v, 8); }

class LoadNandInfo : public ControllerTest {
protected:
    // The search walks a copy of the table with the stub in its first row.
    void useStubParse() {
        gParse = {};
        table.emplace();
        (*table)[0].parse = stubParse;
    }
    std::optional<controller_test::ExporterTableCopy> table;
    LegacyStatsContext cxt{};
    const nand_exporter_t* row = nullptr;
};

TEST_F(LoadNandInfo, NoControllerService) {
    EXPECT_EQ(_load_nand_info(&row, &cxt), 0);
    EXPECT_EQ(row, &nand_exporters[kNandExporterCount - 1]);
    EXPECT_EQ(stderrText(), "Could not get matching Drevio service for exporting classes\n");
}

TEST_F(LoadNandInfo, ControllerThatCannotBeOpened) {
    addEntry("nand", "ZorvaANS3NVMeController", nullptr);
    EXPECT_EQ(_load_nand_info(&row, &cxt), 0);
    EXPECT_EQ(stderrText(), "Could not get connection to service\n");
}

TEST_F(LoadNandInfo, FailedTunnelCommandSkipsTheParse) {
    useStubParse();
    auto driver = addController("ZorvaANS3NVMeController");  // no buffer for command 13
    EXPECT_EQ(_load_nand_info(&row, &cxt), 0);
    EXPECT_EQ(gParse.calls, 0);
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size");
    EXPECT_EQ(driver->opens(), 1u);
    EXPECT_EQ(driver->closes(), 1u);
}

TEST_F(LoadNandInfo, ParseGetsTheStatisticsBufferAndDecidesTheResult) {
    useStubParse();
    auto driver = addController("ZorvaANS3NVMeController");
    driver->setTunnel(13, "legacy statistics");
    EXPECT_EQ(_load_nand_info(&row, &cxt), 7);
    EXPECT_EQ(row, &(*table)[0]);  // the row of the table the search walked
    EXPECT_EQ(gParse.cxt, &cxt);
    EXPECT_EQ(gParse.bytes, "legacy statistics");
    EXPECT_EQ(gParse.size, 17u);
    EXPECT_EQ(stderrText(), "");

    gParse.result = 0;
    EXPECT_EQ(_load_nand_info(&row, &cxt), 0);
    EXPECT_EQ(driver->closes(), 2u);
}

TEST_F(LoadNandInfo, FailedCloseMakesTheResultZero) {
    useStubParse();
    auto driver = addController("ZorvaANS3NVMeController");
    driver->setTunnel(13, "x");
    // Find which fallible call the close is, then fail exactly that one.
    device.faults().tracing = true;
    ASSERT_EQ(_load_nand_info(&row, &cxt), 7);
    const auto& trace = device.faults().trace;
    const auto close = std::find(trace.begin(), trace.end(), "registry.close");
    ASSERT_NE(close, trace.end());
    device.faults().failAt = device.faults().calls + static_cast<std::uint64_t>(close - trace.begin()) + 1;

    EXPECT_EQ(_load_nand_info(&row, &cxt), 0);
    EXPECT_EQ(device.faults().injected, 1u);
    EXPECT_EQ(gParse.calls, 2);
    EXPECT_EQ(stderrText(), "Could not close connection to service\n");
}

TEST_F(LoadNandInfo, DecodesWithTheLegacyParser) {
    auto driver = addController("ZorvaANS3NVMeController");
    driver->setTunnel(13, word(4 | 1ull << 32) + word(123456789));  // hostWrites = 123456789
    EXPECT_EQ(_load_nand_info(&row, &cxt), 1);
    EXPECT_EQ(cxt.hostWrites, 123456789u);
    ASSERT_NE(cxt.keyHead, nullptr);
    row->releaseContext(&cxt);
    EXPECT_EQ(cxt.keyHead, nullptr);
}

}  // namespace
