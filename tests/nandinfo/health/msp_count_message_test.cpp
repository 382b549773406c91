// Counting the MSPs asks one index past the last; that answer is the end of
// the list, not a failure, and must not become the process's first error. A
// failure of an MSP that is there still is one.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "support/sim_fixture.hpp"

namespace {

// A controller with three MSPs, and the faults of the case.
std::string profile(const std::string& faults) {
    return R"({"registry": [{"id": "nand", "class": "ZorvaANS3NVMeController", "driver": {
        "kind": "nand-controller",
        "tunnel": {"13": {"generate": "ftl"},
                   "221": [{"generate": "msp", "msp": 0}, {"generate": "msp", "msp": 1},
                           {"generate": "msp", "msp": 2}]},
        "faults": [)" +
           faults + "]}}]}";
}

struct Case {
    const char* name;
    const char* faults;
    std::vector<std::string> keys;
    const char* message;
};

const Case kCases[] = {
    {"three MSPs", "", {"0", "1", "2", "ESR_APIErrorMessage"}, "NA"},
    {"MSP 1 fails after its size",
     R"({"command": 221, "phase": "data", "index": 1, "status": "0xe00002bc"})",
     {"0", "ESR_APIErrorMessage"},
     "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data"},
    {"MSP 0 gives no size",
     R"({"command": 221, "phase": "size", "index": 0, "status": "0xe00002bc"})",
     {"ESR_APIErrorMessage"},
     "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MSPCount : public ::testing::TestWithParam<Case> {};

TEST_P(MSPCount, RecordsOnlyRealFailures) {
    const Case& c = GetParam();
    const std::unique_ptr<sim::Device> device = loadProfileOrFail(profile(c.faults));
    ASSERT_TRUE(device);
    device->install();

    const pv::Value msps = nandinfo::CopyWhitelistedNANDMSPInfo(0);
    EXPECT_EQ(msps.keys(), c.keys);
    EXPECT_EQ(msps.get("ESR_APIErrorMessage").str(), c.message);
    // A later query of the same process carries the same first error.
    EXPECT_EQ(nandinfo::CopyDravonNANDInfo().get("ESR_APIErrorMessage").str(), c.message);

    expectNoLeftoverHandles(*device);
    platform::setCurrent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MSPCount, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
});

}  // namespace
