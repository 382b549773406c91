/*
 * Checks the path from raw drive health data to the counters the storage library understands. An
 * NVMe log page or the eMMC text registers are decoded into structures, the structures are encoded
 * into a buffer, and the library's own parser reads that buffer back into a dictionary looked up
 * by key name. One hand-made log page feeds the decoding and the encoding tests, so its numbers
 * recur in both. The last tests cover reading the page from a device node, where a failure has to
 * carry a reason and a text instead of a page.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nandinfo/parsers/ftl_keys.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"
#include "platform/host/emmc_health.hpp"
#include "platform/host/health_counters.hpp"
#include "platform/host/nvme_device.hpp"
#include "platform/host/nvme_health.hpp"
#include "platform/host/tree.hpp"
#include "unprivileged.hpp"

namespace {

// Returns a fresh copy on each call, so a test may alter its page without touching another's.
// Counters are little-endian: 0x40, 0x42, 0x0F is 0x0F4240 = 1,000,000.
std::vector<std::uint8_t> smartLog() {
    std::vector<std::uint8_t> page(512, 0);
    page[0] = 0x04;  // critical warning: reliability degraded
    page[1] = 0x3C;
    page[2] = 0x01;  // 316 K = 43 degrees Celsius
    page[3] = 97;    // available spare
    page[4] = 10;
    page[5] = 12;  // percentage used
    page[48] = 0x40;
    page[49] = 0x42;
    page[50] = 0x0F;  // data units written: 1,000,000
    page[128] = 0x10;
    page[129] = 0x27;  // power-on hours: 10,000
    page[144] = 42;    // unsafe shutdowns
    page[160] = 3;     // media errors
    return page;
}

TEST(NvmeHealthLog, DecodesTheFieldsTheHealthSummaryUses) {
    const auto result = host::decodeNvmeHealthLog(smartLog());
    // Stops here on failure, because the next line dereferences the result.
    ASSERT_TRUE(result) << result.status().message();
    const host::NvmeHealth& h = *result;
    EXPECT_EQ(h.criticalWarning, 4);
    EXPECT_EQ(host::kelvinToCelsius(h.compositeTemperatureKelvin), 43);
    EXPECT_EQ(h.availableSpare, 97);
    EXPECT_EQ(h.percentageUsed, 12);
    EXPECT_EQ(h.dataUnitsWritten, 1000000u);
    EXPECT_EQ(h.powerOnHours, 10000u);
    EXPECT_EQ(h.unsafeShutdowns, 42u);
    EXPECT_EQ(h.mediaErrors, 3u);
}

TEST(NvmeHealthLog, WrongSizeAndHugeCounters) {
    // One byte short and one byte long show that the size must match exactly; a longer buffer is
    // not cut down to its first 512 bytes.
    for (std::size_t size : {0u, 511u, 513u, 4096u}) {
        const auto result = host::decodeNvmeHealthLog(std::vector<std::uint8_t>(size, 0));
        EXPECT_EQ(result.reason(), diag::Reason::BadInput) << size;
        EXPECT_NE(result.status().message().find("expected 512"), std::string::npos);
    }
    auto page = smartLog();
    // The counter is 16 bytes wide and starts at 128, so byte 136 holds bit 64. The value becomes
    // 2^64 + 10,000, which must saturate at the 64-bit maximum instead of wrapping back to 10,000.
    page[128 + 8] = 1;  // power-on hours beyond 64 bits
    EXPECT_EQ(host::decodeNvmeHealthLog(page)->powerOnHours, std::numeric_limits<std::uint64_t>::max());
}

TEST(EmmcHealth, LifeTimeAndPreEol) {
    struct Case {
        const char* text;
        bool ok;
        std::optional<std::uint32_t> a, b;
    };
    // A register value n from 0x01 to 0x0B becomes (n - 1) * 10 percent: 0x02 gives 10, 0x0a gives
    // 90, 0x0B gives 100. 0x00 is valid but yields no figure, while 0x0C, a single value, words
    // and empty text are refused. Hex digits may be in either case and the newline is optional.
    for (const Case& c : {Case{"0x01 0x02\n", true, 0u, 10u}, Case{"0x0a 0x0B", true, 90u, 100u},
                          Case{"0x00 0x03", true, std::nullopt, 20u}, Case{"0x01", false, {}, {}},
                          Case{"0x01 0x0C", false, {}, {}}, Case{"one two", false, {}, {}}, Case{"", false, {}, {}}}) {
        const diag::Result<host::EmmcLifeTime> life = host::parseEmmcLifeTime(c.text);
        EXPECT_EQ(life.ok(), c.ok) << c.text;
        // The second condition keeps an unexpected failure, already recorded above, from being
        // dereferenced.
        if (c.ok && life) {
            EXPECT_EQ(life->typeA, c.a) << c.text;
            EXPECT_EQ(life->typeB, c.b) << c.text;
        } else if (!life) {
            EXPECT_EQ(life.reason(), diag::Reason::BadInput) << c.text;
            EXPECT_FALSE(life.status().detail().empty()) << c.text;
        }
    }
    // The fallback differs from the expected state, so a failed parse cannot pass as a match.
    EXPECT_EQ(host::parsePreEolInfo("0x02\n").valueOr(host::PreEolState::normal), host::PreEolState::warning);
    EXPECT_EQ(host::parsePreEolInfo("0x03").valueOr(host::PreEolState::normal), host::PreEolState::urgent);
    EXPECT_FALSE(host::parsePreEolInfo("0x00"));
    EXPECT_FALSE(host::parsePreEolInfo("normal"));
}

// The key IDs the host writes must be the storage library's keys of those names.
TEST(HealthCounters, KeyIdsAreTheFtlTablesKeys) {
    const std::pair<std::uint32_t, const char*> keys[] = {
        {host::ftl_key::hostWrites, "hostWrites"},
        {host::ftl_key::hostReads, "hostReads"},
        {host::ftl_key::uncleanBoots, "uncleanBoots"},
        {host::ftl_key::powerOnHours, "powerOnHours"},
        {host::ftl_key::smartCritWarnings, "smartCritWarnings"},
        {host::ftl_key::TempSensorMax, "TempSensorMax"},
        {host::ftl_key::ueccReads, "ueccReads"},
        {host::ftl_key::slcPercentUsed, "slcPercentUsed"},
        {host::ftl_key::percentUsed, "percentUsed"},
        {host::ftl_key::spareAvailablePercent, "spareAvailablePercent"},
    };
    for (const auto& [id, name] : keys) {
        const nandinfo::StatsBufferKey* key = nandinfo::findStatsBufferKey(id);
        // An unknown ID gives null, and the lines below dereference the key.
        ASSERT_NE(key, nullptr) << name;
        EXPECT_EQ(key->name(), name);
        // A count of 1 means the key holds a single value, not an array.
        EXPECT_EQ(key->count, 1u) << name;
    }
}

// Runs a buffer through the library's parser and returns its counters by name. The dictionary is
// made before the context is released, because it is built from that context.
pv::Value parsed(const std::vector<std::uint8_t>& buffer) {
    nandinfo::GenericParserContext cxt{};
    // ASSERT macros need a function returning void, so a buffer that does not parse is recorded
    // here and the caller carries on.
    EXPECT_NE(nandinfo::ASPFTLParseBufferToCxt(&cxt, buffer.data(), static_cast<std::uint32_t>(buffer.size())), 0u);
    pv::Value dict = nandinfo::CreateDictFromCxt(&cxt);
    nandinfo::ReleaseGenericParserCxt(&cxt);
    return dict;
}

TEST(HealthCounters, NvmeAndEmmcBuffersParseAsFtlCounters) {
    const pv::Value nvme = parsed(host::encodeNvmeHealth(*host::decodeNvmeHealthLog(smartLog())));
    EXPECT_EQ(nvme.get("percentUsed").asU64(), 12u);
    EXPECT_EQ(nvme.get("spareAvailablePercent").asU64(), 97u);
    EXPECT_EQ(nvme.get("ueccReads").asU64(), 3u);
    EXPECT_EQ(nvme.get("hostWrites").asU64(), 1000000u);
    EXPECT_EQ(nvme.get("powerOnHours").asU64(), 10000u);
    EXPECT_EQ(nvme.get("uncleanBoots").asU64(), 42u);
    EXPECT_EQ(nvme.get("TempSensorMax").asU64(), 43u);

    host::EmmcHealth emmc;
    // The two figures are type A and type B in percent: type A comes back as slcPercentUsed and
    // the larger type B as percentUsed.
    emmc.lifeTime = {0u, 30u};
    emmc.preEol = host::PreEolState::warning;
    const pv::Value flash = parsed(host::encodeEmmcHealth(emmc));
    EXPECT_EQ(flash.get("percentUsed").asU64(), 30u);
    EXPECT_EQ(flash.get("slcPercentUsed").asU64(), 0u);
    // eMMC has no spare figure of its own; the warning state is encoded as 20 percent left. In the
    // normal state the key is left out, as the last check shows.
    EXPECT_EQ(flash.get("spareAvailablePercent").asU64(), 20u);
    emmc.preEol = host::PreEolState::normal;
    EXPECT_FALSE(parsed(host::encodeEmmcHealth(emmc)).contains("spareAvailablePercent"));
}

}  // namespace

namespace {

// Only a real controller answers the admin pass-through; anything else is
// a failure that says what it was, never a page.
TEST(NvmeDevice, WhatIsNotAControllerGivesNoPage) {
    // The process ID keeps test runs that share a temporary directory apart.
    const std::string file = ::testing::TempDir() + "/not-a-controller-" + std::to_string(::getpid());
    { std::ofstream(file) << std::string(512, '\0'); }
    // The file has exactly the size of a log page, so a reader that merely read 512 bytes would
    // wrongly succeed. The missing path gives the same reason, Failed, as the file does.
    for (const std::string& path : {std::string("/no/such/nvme0"), file}) {
        const auto read = host::readNvmeHealthLogFromDevice(path);
        EXPECT_EQ(read.reason(), diag::Reason::Failed) << path;
        EXPECT_FALSE(read.status().detail().empty()) << path;
    }
    std::remove(file.c_str());
}

// The reader says when the refusal is a matter of permission, which is what
// the one line about running as root or granting access rests on.
TEST(NvmeDevice, ANodeThisUserMayNotOpenIsAPermissionRefusal) {
    const std::string dir = ::testing::TempDir() + "/nvme-permission-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // The directory is opened up so that a refusal can come from the node's own mode and not from
    // the path to it.
    host_test::openToOthers(dir);
    const std::string node = dir + "/nvme0";
    { std::ofstream(node) << std::string(512, '\0'); }
    host_test::makeUnreadable(node);
    bool refused = false;
    // Results are declared outside the block because the reads happen under another identity and
    // the checks after it ends. They start as failures and are overwritten inside.
    diag::Result<std::vector<std::uint8_t>> read = diag::Status::failure(diag::Reason::Failed);
    diag::Result<std::string> bytes = diag::Status::failure(diag::Reason::Failed);
    {
        // The change of user lasts as long as this object, so both reads and the probe must stay
        // within the block.
        const host_test::ActAsNobody nobody;
        refused = host_test::openIsRefused(node);
        read = host::readNvmeHealthLogFromDevice(node);
        // The tree's file that stands for the node (--root) is refused the same way.
        bytes = host::Tree(dir, nullptr).read("/nvme0", 512);
    }
    // Cleaning up before the skip and the checks removes the directory on every way out, with the
    // original identity back in force.
    std::filesystem::remove_all(dir);
    // The probe opened the node, so modes do not bind this process and the expected refusal cannot
    // be produced.
    if (!refused) GTEST_SKIP() << "this process reads files of any mode and cannot act as another user";
    EXPECT_EQ(read.reason(), diag::Reason::PermissionDenied);
    EXPECT_EQ(read.status().message(), std::strerror(EACCES));
    EXPECT_EQ(bytes.reason(), diag::Reason::PermissionDenied);
    EXPECT_EQ(bytes.status().message(), std::strerror(EACCES));
}

}  // namespace
