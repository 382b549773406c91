// Fetching the FTL counter dictionary from the controller: the process-wide
// cache, every way the fetch fails, and that the buffer, the parser context,
// the connection and the service are given back on each of them.
#include <cctype>
#include <string>
#include <vector>

#include "../controller/controller_fixture.hpp"
#include "ftl_buffer.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;
using health_test::ftlBuffer;

// The command under which the simulated driver serves the counter buffer. Buffers and faults must
// be registered under this number to affect the fetch.
constexpr std::uint32_t kStats = 13;

// Counts the context releases of the row, still emptying the context.
int gReleases = 0;
// The count is global and is not cleared here, so a test has to zero it before the fetch it
// measures.
void countingRelease(GenericParserContext* cxt) {
    ++gReleases;
    ReleaseGenericParserCxt(cxt);
}

class Gathering : public ControllerTest {
protected:
    // The driver is returned so that a test can read its call and open counts after the fetch, or
    // change its buffer between two fetches.
    std::shared_ptr<sim::NandControllerDriver> addHealthyController() {
        auto driver = addController("ZorvaANS3NVMeController");
        driver->setTunnel(kStats, ftlBuffer({{"hostWrites", 123456789}, {"utilFormatTime", 1700000000}}));
        return driver;
    }

    // Every connection the gathering opened was closed again.
    static void expectGivenBack(const sim::NandControllerDriver& driver) { EXPECT_EQ(driver.opens(), driver.closes()); }
};

TEST_F(Gathering, DecodesTheStatisticsBufferAndKeepsItForTheProcess) {
    auto driver = addHealthyController();
    pv::Value first = gatherASPFTLData();
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(first.get("hostWrites"), pv::U64(123456789));
    EXPECT_EQ(first.get("utilFormatTime"), pv::U64(1700000000));
    EXPECT_EQ(first.count(), 2u);
    // Fatal, because the next line indexes into the list.
    ASSERT_EQ(driver->calls().size(), 2u);  // size phase, data phase
    EXPECT_EQ(driver->calls()[0].selector, nand_exporters[0].tunnelSizeSelector);
    EXPECT_EQ(driver->opens(), 1u);
    expectGivenBack(*driver);

    // The second call neither opens the controller nor sends a command, and
    // hands out the very same dictionary, so additions are shared.
    const pv::Value second = gatherASPFTLData();
    EXPECT_TRUE(second.sameObject(first));
    EXPECT_EQ(driver->calls().size(), 2u);
    EXPECT_EQ(driver->opens(), 1u);
    // Written through the handle of the first call and looked up through a third one, which shows
    // that the cache hands out shared state. A caller's change is seen by later callers.
    first.set(kESR_hostWrites, pv::U64(1));
    EXPECT_TRUE(gatherASPFTLData().contains(kESR_hostWrites));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// The health figures read a few counters: from the buffer kept by one fetch
// while no caller has asked for the whole dictionary, else from it. Either way
// they are the dictionary's values, and the controller is asked once.
TEST_F(Gathering, CountersComeFromTheOneFetchWithOrWithoutTheDictionary) {
    auto driver = addController("ZorvaANS3NVMeController");
    // hostWrites is there twice: the later record wins, so 9 is expected and the dictionary counts
    // two entries. percentUsed is not in the buffer and is left out of the answer, not reported as
    // zero.
    driver->setTunnel(kStats, ftlBuffer({{"hostWrites", 5}, {"numGrownBad", 7}, {"hostWrites", 9}}));
    constexpr std::string_view kNames[] = {"hostWrites", "numGrownBad", "percentUsed"};
    const pv::Value early = gatherASPFTLCounters(kNames);
    EXPECT_EQ(early, pv::Dictionary({{"hostWrites", pv::U64(9)}, {"numGrownBad", pv::U64(7)}}));
    EXPECT_EQ(driver->calls().size(), 2u);

    const pv::Value whole = gatherASPFTLData();
    ASSERT_TRUE(whole.isDictionary());
    EXPECT_EQ(whole.get("hostWrites"), pv::U64(9));
    EXPECT_EQ(whole.count(), 2u);
    EXPECT_EQ(driver->calls().size(), 2u);  // made from the kept buffer
    EXPECT_TRUE(gatherASPFTLData().sameObject(whole));

    // Once the dictionary is made, what callers added to it shows.
    pv::Value shared = whole;
    // Copying the value copies only the handle, so this changes the cached dictionary as well.
    shared.set("percentUsed", pv::U64(3));
    EXPECT_EQ(gatherASPFTLCounters(kNames).get("percentUsed"), pv::U64(3));
    EXPECT_EQ(driver->opens(), 1u);
    expectGivenBack(*driver);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");

    // A failed fetch gives none with the same message as the dictionary's.
    resetLibraryState();
    driver->setTunnel(kStats, {});
    EXPECT_TRUE(gatherASPFTLCounters(kNames).isNone());
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLData: parseFTL failed");
}

// A failure is not cached: once a controller appears, the same call succeeds without a reset in
// between.
TEST_F(Gathering, NoControllerLeavesTheCacheEmptySoTheNextCallTriesAgain) {
    EXPECT_TRUE(gatherASPFTLData().isNone());
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLData: Could not get nand_exporter_t");

    auto driver = addHealthyController();
    const pv::Value later = gatherASPFTLData();
    ASSERT_TRUE(later.isDictionary());
    EXPECT_EQ(later.get("hostWrites"), pv::U64(123456789));
    expectGivenBack(*driver);
}

TEST_F(Gathering, AFailedCommandIsRetriedOnTheNextCall) {
    auto driver = addController("ZorvaANS3NVMeController");  // no statistics buffer yet
    EXPECT_TRUE(gatherASPFTLData().isNone());
    EXPECT_EQ(driver->opens(), 1u);
    expectGivenBack(*driver);

    driver->setTunnel(kStats, ftlBuffer({{"hostWrites", 5}}));
    const pv::Value later = gatherASPFTLData();
    ASSERT_TRUE(later.isDictionary());
    EXPECT_EQ(later.get("hostWrites"), pv::U64(5));
    // The second attempt opens the controller anew, since the first one closed its connection on
    // failure.
    EXPECT_EQ(driver->opens(), 2u);
    expectGivenBack(*driver);
    // The message of the first failure is still there after the later success, so it does not tell
    // whether the last call worked.
    EXPECT_STREQ(GetAPIErrorMessage(),
                 "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size");
}

// The result is an empty dictionary where gatherASPFTLData gives none, so callers can read from it
// without a check. The message comes from the fetch underneath.
TEST_F(Gathering, OtherDataIsEmptyWithoutCounters) {
    const pv::Value other = gatherASPOtherData();
    ASSERT_TRUE(other.isDictionary());
    EXPECT_EQ(other.count(), 0u);
    // The first failure of the process is the one that stays.
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLData: Could not get nand_exporter_t");
}

// The buffer also holds both partition starts and the per-MSP block count, and the demo preference
// is set, yet the fields derived from these must not appear. The order is this function's own: the
// weeks come before the capacity, and the fullness comes last.
TEST_F(Gathering, OtherDataKeepsSixDerivedFieldsInOrder) {
    auto driver = addController("ZorvaANS3NVMeController");
    driver->setTunnel(kStats, ftlBuffer({{"hostWrites", 77},
                                         {"utilFormatTime", 946684800 + 3 * 604800},
                                         {"averageSLCPECycles", 12},
                                         {"averageTLCPECycles", 34},
                                         {"userPartitionStart", 900},
                                         {"intermediatePartitionStart", 100},
                                         {"mspBootBlockCountPerMsp", 4}}));
    device.setAnswer("DiskUsage", pv::Dictionary({{"totalDiskCapacity", pv::I64(4000ll << 20)},
                                                  {"totalDataAvailable", pv::I64(1000ll << 20)}}));
    device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(true));

    const pv::Value other = gatherASPOtherData();
    EXPECT_EQ(other.keys(),
              (std::vector<std::string>{std::string(kESR_formatWeeksSince2000), std::string(kESR_DQ_Capacity_GB),
                                        std::string(kESR_averageSLCPECycles), std::string(kESR_averageTLCPECycles),
                                        std::string(kESR_hostWrites), std::string(kESR_DQ_Diskfullness_BP)}));
    EXPECT_EQ(other.get(kESR_formatWeeksSince2000), pv::U64(3));
    EXPECT_EQ(other.get(kESR_DQ_Capacity_GB), pv::U32(4));
    EXPECT_EQ(other.get(kESR_hostWrites), pv::U64(77));
    EXPECT_EQ(other.get(kESR_DQ_Diskfullness_BP), pv::I64(2500));
    expectGivenBack(*driver);
}

// arrange runs before the fetch and may change the driver, the exporter row or both. It is a plain
// function pointer, so the lambdas in the table cannot capture anything and get what they need as
// arguments.
struct FailureCase {
    const char* name;
    void (*arrange)(sim::NandControllerDriver& driver, controller_test::ExporterTableCopy& table);
    const char* message;
};

// The cases break the fetch at different points: in either phase of the command, by a buffer
// stored only under another command, by one with just an end marker, and by a row whose data
// selector is 0. The test expects one open and one release for the last case too, so the
// controller is opened even when the row is refused.
const FailureCase kFailures[] = {
    {"size phase fails",
     [](sim::NandControllerDriver& d, controller_test::ExporterTableCopy&) {
         d.setTunnel(kStats, ftlBuffer({{"hostWrites", 1}}));
         d.addFault({.command = kStats, .phase = sim::TunnelPhase::Size, .status = platform::kErrorBadArgument});
     },
     "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size"},
    {"data phase fails",
     [](sim::NandControllerDriver& d, controller_test::ExporterTableCopy&) {
         d.setTunnel(kStats, ftlBuffer({{"hostWrites", 1}}));
         d.addFault({.command = kStats, .phase = sim::TunnelPhase::Data, .status = platform::kErrorGeneral});
     },
     "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data"},
    {"no statistics buffer",
     [](sim::NandControllerDriver& d, controller_test::ExporterTableCopy&) { d.setTunnel(99, ftlBuffer({})); },
     "executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size"},
    {"buffer without any counter",
     [](sim::NandControllerDriver& d, controller_test::ExporterTableCopy&) { d.setTunnel(kStats, ftlBuffer({})); },
     "gatherASPFTLData: parseFTL failed"},
    {"row without tunnel selectors",
     [](sim::NandControllerDriver& d, controller_test::ExporterTableCopy& table) {
         d.setTunnel(kStats, ftlBuffer({{"hostWrites", 1}}));
         table[0].tunnelDataSelector = 0;
     },
     "executeTunnelCommand: Invalid exporter"},
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from a test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class GatheringFailure : public Gathering, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GatheringFailure, RecordsItsMessageAndGivesEverythingBack) {
    const FailureCase& c = GetParam();
    auto driver = addController("ZorvaANS3NVMeController");
    // Has to stay in scope through the fetch, because the changed row and the counting release are
    // in it.
    controller_test::ExporterTableCopy table;
    c.arrange(*driver, table);
    table[0].releaseGenericContext = countingRelease;
    gReleases = 0;

    EXPECT_TRUE(gatherASPFTLData().isNone());
    EXPECT_STREQ(GetAPIErrorMessage(), c.message);
    // Exactly one: 0 would mean that the context was left filled, 2 that it was released twice.
    EXPECT_EQ(gReleases, 1);  // also when no context was made
    EXPECT_EQ(driver->opens(), 1u);
    expectGivenBack(*driver);
}

// Test names may hold only letters, digits and underscores, so the spaces are dropped: "size phase
// fails" becomes "sizephasefails". New cases need names that still differ after this.
INSTANTIATE_TEST_SUITE_P(Paths, GatheringFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

}  // namespace
