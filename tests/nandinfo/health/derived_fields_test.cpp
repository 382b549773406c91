// The fields derived from the device and from a given FTL counter dictionary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;

std::string key(std::string_view k) { return std::string(k); }

// Sizes are given in MiB and stored in bytes, so 4000 becomes 4194304000. An empty optional leaves
// the entry out, which is a different case from a stored zero.
pv::Value diskUsage(std::optional<std::int64_t> capacityMiB, std::optional<std::int64_t> availableMiB) {
    pv::Value usage = pv::Dictionary();
    // The third entry is there on every device and must not be taken for either.
    usage.set("amountDataAvailable", pv::I64(7ll << 30));
    if (capacityMiB) usage.set("totalDiskCapacity", pv::I64(*capacityMiB << 20));
    if (availableMiB) usage.set("totalDataAvailable", pv::I64(*availableMiB << 20));
    return usage;
}

using DerivedFields = SimTest;

// Fixes the full key order: the fields read from the device first, then those derived from the
// counters. The counters given hold no refresh or boot block failure entries, yet those fields are
// expected, with the value zero.
TEST_F(DerivedFields, KeysComeInTheirOrderWithTheirTypes) {
    device.setMember("purgeable", pv::Dictionary({{"available", pv::Bool(true)},
                                                  {"result", pv::Dictionary({
                                                                 {"CACHE_DELETE_TOTAL_AVAILABLE", pv::I64(111)},
                                                                 {"CACHE_DELETE_NONPURGEABLE_AMOUNT", pv::I64(222)},
                                                             })}}));
    device.setMember("stackSnapshot",
                     pv::Dictionary({{"threads", pv::Array({pv::Dictionary({{"name", pv::String("VM_swapout")},
                                                                            {"bytesWritten", pv::I64(4096)}})})}}));
    device.setAnswer("DiskUsage", diskUsage(30518, 15259));
    const pv::Value ftl = pv::Dictionary({
        {"userPartitionStart", pv::U64(0x5000)},
        {"intermediatePartitionStart", pv::U64(0x1000)},
        {"utilFormatTime", pv::U64(946684800 + 604800)},
        {"averageSLCPECycles", pv::U64(3)},
        {"averageTLCPECycles", pv::U64(4)},
        {"hostWrites", pv::U64(5)},
        {"mspBootBlockCountPerMsp", pv::U64(4)},
    });

    const pv::Value out = gatherASPFTLOtherData(ftl);
    EXPECT_EQ(out.keys(),
              (std::vector<std::string>{
                  key(kESR_CacheDelete_totalPurgeable), key(kESR_CacheDelete_totalNonPurgeable),
                  key(kESR_VMFreezer_bytesWritten), key(kNANDInfoVMFreezerNumPhysicalWritesKey),
                  key(kESR_DQ_Capacity_GB), key(kESR_DQ_Diskfullness_BP), key(kESR_storeDemoMode),
                  key(kESR_intermediatePartitionSize), key(kESR_formatWeeksSince2000), key(kESR_averageSLCPECycles),
                  key(kESR_averageTLCPECycles), key(kESR_hostWrites), key(kESR_numBootBlockRefreshes_max),
                  key(kESR_mspBootBlockReadFails_main), key(kESR_mspBootBlockReadFails_backup),
                  key(kESR_mspBootBlockProgFails_main), key(kESR_mspBootBlockProgFails_backup),
                  key(kESR_mspBootBlockEraseFails_main), key(kESR_mspBootBlockEraseFails_backup)}));
    EXPECT_EQ(out.get(kESR_CacheDelete_totalPurgeable), pv::I64(111));
    EXPECT_EQ(out.get(kESR_VMFreezer_bytesWritten), pv::U64(4096));
    EXPECT_EQ(out.get(kESR_DQ_Capacity_GB), pv::U32(32));
    // 15259 is half of 30518, so this is 5000.
    EXPECT_EQ(out.get(kESR_DQ_Diskfullness_BP), pv::I64(15259ll * 10000 / 30518));
    EXPECT_EQ(out.get(kESR_storeDemoMode), pv::I32(0));
    EXPECT_EQ(out.get(kESR_intermediatePartitionSize), pv::U64(0x4000));
    EXPECT_EQ(out.get(kESR_formatWeeksSince2000), pv::U64(1));
    // The counter is handed on as the same object, not as an equal copy.
    EXPECT_TRUE(out.get(kESR_hostWrites).sameObject(ftl.get("hostWrites")));
    EXPECT_EQ(out.get(kESR_numBootBlockRefreshes_max), pv::U64(0));
    EXPECT_EQ(out.get(kESR_mspBootBlockEraseFails_backup), pv::U64(0));
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");
}

// The empty value passed here is not an empty dictionary: it records a message and ends the result
// after the device fields. The purgeable and snapshot keys are missing too, because this test sets
// neither member on the device.
TEST_F(DerivedFields, WithoutFTLCountersOnlyTheDeviceFieldsAreThere) {
    device.setAnswer("DiskUsage", diskUsage(4000, 1000));
    const pv::Value out = gatherASPFTLOtherData({});
    EXPECT_EQ(out.keys(), (std::vector<std::string>{key(kESR_DQ_Capacity_GB), key(kESR_DQ_Diskfullness_BP),
                                                    key(kESR_storeDemoMode)}));
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLOtherData: ftlDict is NULL");
}

// An empty basisPoints expects the key to be missing, whereas 0 expects it to be there with the
// value zero.
struct DiskCase {
    const char* name;
    bool answered;
    std::optional<std::int64_t> capacityMiB;
    std::optional<std::int64_t> availableMiB;
    std::uint32_t capacityGB;
    std::optional<std::int64_t> basisPoints;  // none: left out
};

// The basis points give the available share of the capacity, whatever the key's name suggests:
// 1000 * 10000 / 4000 is 2500. With a capacity of 4000, an available size of zero or none leaves
// the field out. With an available size of 1000, a capacity of zero or none gives 0, so there is
// no division by zero.
TEST_F(DerivedFields, CapacityAndFullnessFromTheDiskUsageAnswer) {
    const DiskCase cases[] = {
        {"quarter available", true, 4000, 1000, 4, 2500},     {"no answer", false, {}, {}, 0, {}},
        {"nothing available", true, 4000, 0, 4, {}},          {"available missing", true, 4000, {}, 4, {}},
        {"capacity missing", true, {}, 1000, 0, 0},           {"capacity zero", true, 0, 1000, 0, 0},
        {"1536 GB class", true, 1376256, 688128, 1536, 5000},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        device.setAnswer("DiskUsage", c.answered ? diskUsage(c.capacityMiB, c.availableMiB) : pv::Value());
        const pv::Value out = gatherASPFTLOtherData(pv::Dictionary());
        EXPECT_EQ(out.get(kESR_DQ_Capacity_GB), pv::U32(c.capacityGB));
        // A lookup of a missing key compares equal to an empty value, so one line covers both
        // outcomes.
        EXPECT_EQ(out.get(kESR_DQ_Diskfullness_BP), c.basisPoints ? pv::I64(*c.basisPoints) : pv::Value());
    }
}

TEST_F(DerivedFields, StoreDemoModeNeedsATrueBoolean) {
    const std::pair<pv::Value, std::int32_t> cases[] = {
        {pv::Bool(true), 1}, {pv::Bool(false), 0}, {pv::String("true"), 0}, {pv::I32(1), 0}, {{}, 0}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.describe());
        // A new device for each case keeps one case's preference from showing in the next. The
        // last case sets none and so checks the default of 0.
        sim::Device own;
        own.install();
        if (value) own.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", value);
        EXPECT_EQ(gatherASPFTLOtherData(pv::Dictionary()).get(kESR_storeDemoMode), pv::I32(expected));
    }
    // The loop's devices are gone by now, so the fixture's own is installed again.
    device.install();
}

// 946684800 is the start of 2000 in Unix seconds (UTC) and 604800 is one week. A started week does
// not count, so 604799 seconds past the start is still 0. Times before 2000 give 0 and do not wrap
// to a huge unsigned number.
TEST_F(DerivedFields, FormatWeeksSince2000) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 0},
        {946684800, 0},
        {946684800 + 604799, 0},
        {946684800 + 604800, 1},
        {946684800 + 52 * 604800 + 1, 52},
        {0xFFFFFFFF, (0xFFFFFFFFull - 946684800) / 604800},  // read unsigned
        {(1ull << 32) + 946684800 + 604800, 1},              // only the low 32 bits count
    };
    for (const auto& [seconds, weeks] : cases) {
        SCOPED_TRACE(seconds);
        const pv::Value out = gatherASPFTLOtherData(pv::Dictionary({{"utilFormatTime", pv::U64(seconds)}}));
        EXPECT_EQ(out.get(kESR_formatWeeksSince2000), pv::U64(weeks));
    }
    // A missing counter leaves the field out, while a counter of 0 gives a field of 0.
    EXPECT_FALSE(gatherASPFTLOtherData(pv::Dictionary()).contains(kESR_formatWeeksSince2000));
}

TEST_F(DerivedFields, IntermediatePartitionSizeNeedsBothStarts) {
    EXPECT_FALSE(gatherASPFTLOtherData(pv::Dictionary({{"userPartitionStart", pv::U64(10)}}))
                     .contains(kESR_intermediatePartitionSize));
    EXPECT_FALSE(gatherASPFTLOtherData(pv::Dictionary({{"intermediatePartitionStart", pv::U64(10)}}))
                     .contains(kESR_intermediatePartitionSize));
    // Each start is a signed 32-bit value; the difference is taken in 64 bits.
    const pv::Value out = gatherASPFTLOtherData(pv::Dictionary(
        {{"userPartitionStart", pv::U64(0x1'7FFF'FFFF)}, {"intermediatePartitionStart", pv::U64(0xFFFF'FFFF)}}));
    // The low 32 bits of the starts are 0x7FFFFFFF and 0xFFFFFFFF, read as 2147483647 and -1.
    // Their difference is 2147483648, one more than a signed 32-bit result could hold.
    EXPECT_EQ(out.get(kESR_intermediatePartitionSize), pv::U64(0x8000'0000));
}

// Success and fail counts of one index are added before the largest is taken: index 3 gives 5 + 2
// = 7. Index 7 then wins with 9, and the 100 at index 8 is ignored.
TEST_F(DerivedFields, LargestBootBlockRefreshCount) {
    pv::Value ftl =
        pv::Dictionary({{"numBootBlockRefreshSuccess_3", pv::U64(5)}, {"numBootBlockRefreshFail_3", pv::U64(2)}});
    EXPECT_EQ(gatherASPFTLOtherData(ftl).get(kESR_numBootBlockRefreshes_max), pv::U64(7));

    ftl.set("numBootBlockRefreshFail_7", pv::U64(9));       // a fail count alone counts
    ftl.set("numBootBlockRefreshSuccess_8", pv::U64(100));  // past the eight indices
    EXPECT_EQ(gatherASPFTLOtherData(ftl).get(kESR_numBootBlockRefreshes_max), pv::U64(9));
}

// With 4 blocks per MSP, index / 4 is the MSP and index % 4 the block, where block 0 is main and
// the others are backups. Index 5 is thus MSP 1, block 1. The read failures add up to 1 + 4 for
// main and 2 + 3 for backup. The erase count of -1 is widened with its sign, which makes it
// UINT64_MAX when stored unsigned.
TEST_F(DerivedFields, MSPBootBlockFailuresSplitIntoMainAndBackup) {
    const pv::Value ftl = pv::Dictionary({
        {"mspBootBlockCountPerMsp", pv::U64(4)},
        {"mspBootBlockReadFail_0", pv::U64(1)},             // MSP 0 main
        {"mspBootBlockReadFail_1", pv::U64(2)},             // MSP 0 backup 1
        {"mspBootBlockReadFail_5", pv::U64(3)},             // MSP 1 backup 1
        {"mspBootBlockReadFail_8", pv::U64(4)},             // MSP 2 main
        {"mspBootBlockProgFail_31", pv::U64(6)},            // MSP 7 backup 3
        {"mspBootBlockEraseFail_28", pv::U64(0xFFFFFFFF)},  // MSP 7 main, signed 32-bit: -1
    });
    const pv::Value out = gatherASPFTLOtherData(ftl);
    EXPECT_EQ(out.get(kESR_mspBootBlockReadFails_main), pv::U64(5));
    EXPECT_EQ(out.get(kESR_mspBootBlockReadFails_backup), pv::U64(5));
    EXPECT_EQ(out.get(kESR_mspBootBlockProgFails_main), pv::U64(0));
    EXPECT_EQ(out.get(kESR_mspBootBlockProgFails_backup), pv::U64(6));
    EXPECT_EQ(out.get(kESR_mspBootBlockEraseFails_main), pv::U64(UINT64_MAX));

    // Without the per-MSP block count the indices cannot be split, so the six sums are left out
    // even though a failure counter is there. The refresh maximum does not depend on it and stays.
    const pv::Value without = gatherASPFTLOtherData(pv::Dictionary({{"mspBootBlockReadFail_0", pv::U64(1)}}));
    for (std::string_view k :
         {kESR_mspBootBlockReadFails_main, kESR_mspBootBlockReadFails_backup, kESR_mspBootBlockProgFails_main,
          kESR_mspBootBlockProgFails_backup, kESR_mspBootBlockEraseFails_main, kESR_mspBootBlockEraseFails_backup}) {
        EXPECT_FALSE(without.contains(k)) << k;
    }
    EXPECT_EQ(without.get(kESR_numBootBlockRefreshes_max), pv::U64(0));
}

// The results match the smallest power of two in MiB strictly above the input, divided by 1024:
// 32767 gives 32, but 32768 already gives 64, and 1 gives 2 / 1024, which is 0. The exception is
// the window from 1376256 to 1770495, which gives 1536; the values on either side of it give 2048.
// Inputs with the top bit set give 0.
TEST(GetUserCapacityInGB, RoundsUpToThePowerOfTwoSizeClass) {
    const std::pair<std::uint32_t, std::int32_t> cases[] = {
        {1376256, 1536},       {1770495, 1536},  {1770496, 2048},  {1376255, 2048}, {30518, 32},
        {32768, 64},           {32767, 32},      {0, 0},           {1, 0},          {1024, 2},
        {0x7FFFFFFF, 2097152}, {0x80000000u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [mib, gb] : cases) EXPECT_EQ(GetUserCapacityInGB(mib), gb) << mib;
}

}  // namespace
