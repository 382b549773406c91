// The whitelisted queries: only whitelisted keys leave, numbers are rounded
// when the flag's low byte asks for it, the MSP walk counts and reads each MSP
// and keeps what it read before a failure, and the FTL query leaves the
// derived fields in the cached counter dictionary.
#include "nandinfo/health/whitelisted.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../controller/controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/ean.hpp"
#include "nandinfo/controller/ean_keys.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/msp_gathering.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;
using controller_test::decodeRequest;

// Command number of the tunnel request that returns the FTL counters. It needs no index, so the
// fixture sets one buffer for it, whereas the MSP command below is answered per index from a list.
constexpr std::uint32_t kStatsCommand = 13;
constexpr std::uint32_t kMSPCommand = 221;
// Held in 64 bits because the capacity used below, 32768 * kMiB, is 2^35 and would not fit in 32.
constexpr std::uint64_t kMiB = 1u << 20;

// FTL counter IDs.
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kHostWriteXacts = 2;
constexpr std::uint32_t kHostWrites = 4;
constexpr std::uint32_t kNumFactoryBad = 46;
constexpr std::uint32_t kUtilFormatTime = 56;
constexpr std::uint32_t kAverageTLCPECycles = 581;
constexpr std::uint32_t kAverageSLCPECycles = 582;

// MSP counter IDs.
constexpr std::uint16_t kReadFail = 4137;
constexpr std::uint16_t kDeviceConfig = 8199;
constexpr std::uint16_t kBootBlockRefresh = 8209;

// The derived fields in the order in which the storage statistics emit them. That test copies this
// list as the start of its expected keys, so the order here matters; the MSP test checks just that
// each key is present.
const std::vector<std::string> kOtherDataKeys = {
    "ESR_formatWeeksSince2000", "ESR_DQ_Capacity_GB", "ESR_averageSLCPECycles",
    "ESR_averageTLCPECycles",   "ESR_hostWrites",     "ESR_DQ_Diskfullness_BP",
};

// The simulated driver takes its tunnel answers as strings. Building the string from the byte
// range keeps embedded zero bytes, which a C string constructor would cut at.
std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Most values have more digits than the whitelist keeps, so that rounding shows: 123456789 host
// writes become 123456790 at 8 digits. The version and hostWriteXacts records are there to be
// dropped by the FTL filter while staying in the cached dictionary.
std::string ftlBuffer() {
    std::vector<std::uint8_t> b;
    appendCounterRecord(b, kVersion, {3});
    appendCounterRecord(b, kHostWriteXacts, {77});
    appendCounterRecord(b, kHostWrites, {123456789});
    appendCounterRecord(b, kNumFactoryBad, {123456});
    // 946684800 is the Unix time of 1 January 2000 UTC and 604800 the seconds of one week, so the
    // expected ESR_formatWeeksSince2000 is exactly 1000.
    appendCounterRecord(b, kUtilFormatTime, {946684800ull + 604800ull * 1000});  // 1000 weeks
    appendCounterRecord(b, kAverageTLCPECycles, {123456});
    appendCounterRecord(b, kAverageSLCPECycles, {1234567});
    appendCounterEndMarker(b);
    return asText(b);
}

// Two of the three counters depend on the index, so a result filed under the wrong MSP shows up:
// MSP 2 reports readFail 1236 and boot_block_refresh 2. The device config of 7 is the same for
// each MSP.
std::string mspBuffer(std::uint32_t msp) {
    std::vector<std::uint8_t> b;
    appendMSPEntry(b, kReadFail, {1234 + msp});
    appendMSPEntry(b, kDeviceConfig, {7});
    appendMSPEntry(b, kBootBlockRefresh, {msp});
    appendMSPEndMarker(b);
    return asText(b);
}

// The position in the list is the MSP index that gets the buffer. An index past the end of the
// list is answered with a failure, which is how the library finds the number of MSPs.
std::vector<std::string> mspBuffers(std::uint32_t count) {
    std::vector<std::string> buffers;
    for (std::uint32_t i = 0; i < count; ++i) buffers.push_back(mspBuffer(i));
    return buffers;
}

std::vector<std::string> keysOf(const pv::Value& dict) { return dict.keys(); }

std::vector<std::string> decimalKeys(unsigned count) {
    std::vector<std::string> keys;
    for (unsigned i = 0; i < count; ++i) keys.push_back(std::to_string(i));
    return keys;
}

// Passes every call to a simulated controller, except that the tunnel calls
// for one MSP fail once that MSP has been asked `answered` times.
class MSPFailsAfter final : public sim::Driver {
public:
    // The wrapped driver is shared with the test, which sets its buffers beforehand and reads its
    // call log afterwards.
    MSPFailsAfter(std::shared_ptr<sim::NandControllerDriver> inner, std::uint32_t msp, unsigned answered)
        : inner_(std::move(inner)), msp_(msp), answered_(answered) {}

    sim::Status open(std::uint32_t type) override { return inner_->open(type); }
    void close() override { inner_->close(); }
    sim::Status callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                           std::size_t* outputSize) override {
        // Input of another size is no tunnel request and cannot be decoded as one, so it goes
        // straight through to the inner driver.
        if (input.size() == sizeof(TunnelRequest)) {
            const auto request = decodeRequest(std::vector<std::uint8_t>(input.begin(), input.end()));
            // The short-circuit order matters: seen_ grows just for calls that name this MSP. Size
            // and data phases count separately, so with answered_ at 2 the calls seen as 0 and 1
            // pass and the third fails. A failed call returns before reaching the inner driver and
            // is therefore missing from its call log.
            if (request.command == kMSPCommand && request.index == msp_ && seen_++ >= answered_)
                return platform::kErrorGeneral;
        }
        return inner_->callStruct(selector, input, output, outputSize);
    }

private:
    std::shared_ptr<sim::NandControllerDriver> inner_;
    std::uint32_t msp_;
    unsigned answered_;
    unsigned seen_ = 0;
};

// Setup provides the disk usage but no controller with counters. Tests that want one call
// addFTLController themselves, and those about a missing service rely on its absence.
class Whitelisted : public ControllerTest {
protected:
    // A controller with FTL counters, a device with 32768 MiB of capacity and
    // 8000 MiB available, and the firmware image service.
    void SetUp() override {
        ControllerTest::SetUp();
        setDiskUsage(32768 * kMiB, 8000 * kMiB);
    }

    // Sets the input of ESR_DQ_Diskfullness_BP, which is expected in ten-thousandths: 8000 * 10000
    // / 32768 is 2441.4, reported as 2441. Both available amounts get the same value, so the tests
    // do not depend on which of them is read. It may be called again within a test to change the
    // answer.
    void setDiskUsage(std::uint64_t capacity, std::uint64_t available) {
        device.setAnswer("DiskUsage", pv::Dictionary({{"totalDiskCapacity", pv::U64(capacity)},
                                                      {"totalDataAvailable", pv::U64(available)},
                                                      {"amountDataAvailable", pv::U64(available)}}));
    }

    // The class name decides whether the library asks for MSP data at all. No MSP buffers are set
    // here, so unless the test adds a list to the returned driver, MSP requests fail from index 0
    // on.
    std::shared_ptr<sim::NandControllerDriver> addFTLController(
        const std::string& className = "ZorvaANS3NVMeController") {
        auto driver = addController(className);
        driver->setTunnel(kStatsCommand, ftlBuffer());
        return driver;
    }

    // The MSP index of every size-phase MSP request the driver saw, in order.
    static std::vector<std::uint32_t> mspRequests(const sim::NandControllerDriver& driver) {
        // One read of an MSP takes a size call and a data call. Counting the size phase alone
        // gives one entry per attempted read, including attempts that failed.
        std::vector<std::uint32_t> indices;
        for (const sim::NandControllerCall& call : driver.calls()) {
            if (call.input.size() != sizeof(TunnelRequest)) continue;
            const auto request = decodeRequest(call.input);
            if (request.command == kMSPCommand && (request.flags & kTunnelFlagSizePhase) != 0)
                indices.push_back(request.index);
        }
        return indices;
    }
};

// --- the filter and the whitelist dictionaries -------------------------------

TEST(SigDigFilter, KeepsWhitelistedKeysAndRoundsNumbersWhenTheLowByteIsSet) {
    // The entries mix types and include two keys outside the whitelist, so that one source
    // exercises dropping, rounding, conversion and passing through.
    const pv::Value source = pv::Dictionary({
        {"hostWrites", pv::U64(123456789)},         // 8 digits
        {"version", pv::U64(3)},                    // not whitelisted
        {"ESR_storeDemoMode", pv::I32(1)},          // 1 digit
        {"ESR_APIErrorMessage", pv::String("x")},   // a string passes as it is
        {"averageTLCPECycles", pv::F64(123456.7)},  // 5 digits, read as unsigned
        {"hostWriteXacts", pv::U64(77)},            // not whitelisted
    });
    struct Case {
        std::int32_t flag;
        bool rounds;
    };
    // Only the low byte of the flag decides: 0x100 and -256 (0xFFFFFF00) have a zero low byte and
    // do not round, while 0x1FF and -1 end in 0xFF and do.
    const Case cases[] = {{0, false}, {1, true}, {0x100, false}, {0x1FF, true}, {-256, false}, {-1, true}};
    for (const Case& c : cases) {
        const pv::Value out = CreateFilteredDict_SigDig(source, Whitelist::RawNANDFTLCounters, c.flag);
        SCOPED_TRACE(c.flag);
        // The kept keys come out in the order of the source, whichever flag is given.
        EXPECT_EQ(keysOf(out), (std::vector<std::string>{"hostWrites", "ESR_storeDemoMode", "ESR_APIErrorMessage",
                                                         "averageTLCPECycles"}));
        EXPECT_EQ(out.get("ESR_APIErrorMessage"), pv::String("x"));
        if (c.rounds) {
            EXPECT_EQ(out.get("hostWrites"), pv::U64(123456790));
            // Rounding turns numbers into unsigned 64-bit values, so the type changes from I32 to
            // U64 even though 1 stays 1.
            EXPECT_EQ(out.get("ESR_storeDemoMode"), pv::U64(1));
            // The fraction does not survive: 123456.7 is read as an integer, and five digits of it
            // give 123460.
            EXPECT_EQ(out.get("averageTLCPECycles"), pv::U64(123460));
        } else {
            EXPECT_EQ(out.get("hostWrites"), pv::U64(123456789));
            EXPECT_EQ(out.get("ESR_storeDemoMode"), pv::I32(1));
            // Without rounding a value passes with its original type, here a double with its
            // fraction.
            EXPECT_EQ(out.get("averageTLCPECycles"), pv::F64(123456.7));
        }
    }
    EXPECT_EQ(source.count(), 6u);  // the source is left alone
}

TEST(SigDigFilter, NoneSourceGivesAnEmptyDictionaryAndNoDigitDictionaryGivesTheSource) {
    // The default-constructed value stands for no source at all; the result is still a dictionary,
    // so callers can read from it without a check.
    const pv::Value empty = CreateFilteredDict_SigDig(pv::Value(), Whitelist::StorageStats, 1);
    ASSERT_TRUE(empty.isDictionary());
    EXPECT_EQ(empty.count(), 0u);

    const pv::Value source = pv::Dictionary({{"a", pv::U64(149)}, {"b", pv::U64(2)}});
    // With no digit dictionary there is nothing to filter by: the very same object comes back,
    // neither copied nor rounded, although the flag asks for rounding.
    EXPECT_TRUE(CreateFilteredDict_SigDig(source, pv::Value(), 1).sameObject(source));
    const pv::Value digits = pv::Dictionary({{"a", pv::I32(1)}});
    // 149 to one digit drops 49, which is below half of 100, and gives 100. Key b is missing from
    // the digit dictionary and is left out.
    EXPECT_EQ(CreateFilteredDict_SigDig(source, digits, 1), pv::Dictionary({{"a", pv::U64(100)}}));
}

TEST(SigDigFilter, ExportedDictionariesHoldEveryWhitelistEntryOnce) {
    struct Case {
        const pv::Value& dict;
        Whitelist which;
        std::size_t count;
        const char* key;
        std::int32_t digits;
    };
    // The counts have to follow any change to the whitelists. The 16 storage statistics match the
    // six derived fields, nine image counters and one message that the statistics test below
    // expects.
    const Case cases[] = {
        {WhitelistedRawNANDFTLCounters_SigDigDict(), Whitelist::RawNANDFTLCounters, 1110, "wearLevMoves", 8},
        {WhitelistedRawNANDMSPCounters_SigDigDict(), Whitelist::RawNANDMSPCounters, 261, "boot_block_refresh", 4},
        {WhitelistedStorageStats_SigDigDict(), Whitelist::StorageStats, 16, "ESR_DQ_Diskfullness_BP", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.dict.count(), c.count);
        EXPECT_EQ(c.dict.get(c.key), pv::I32(c.digits));
        // Filtering with the dictionary or with the generated index agrees.
        const pv::Value source = pv::Dictionary({{c.key, pv::U64(987654321)}, {"notWhitelisted", pv::U64(1)}});
        // 987654321 changes under each of the three digit counts, to 987654320 at 8, 987700000 at
        // 4 and 990000000 at 2, so a disagreement about digits between the two overloads would
        // show. The second key must be dropped by both.
        EXPECT_EQ(CreateFilteredDict_SigDig(source, c.dict, 1), CreateFilteredDict_SigDig(source, c.which, 1));
    }
    // Repeated calls hand out one shared object rather than building a new dictionary each time.
    EXPECT_TRUE(WhitelistedStorageStats_SigDigDict().sameObject(WhitelistedStorageStats_SigDigDict()));
}

// --- MSP counters ------------------------------------------------------------

TEST_F(Whitelisted, ThreeMSPsEachCarryTheirCountersAndTheSixDerivedFields) {
    auto driver = addFTLController();
    driver->setTunnelList(kMSPCommand, mspBuffers(3));

    const pv::Value out = CopyWhitelistedNANDMSPInfo(0);

    std::vector<std::string> expectedKeys = decimalKeys(3);
    expectedKeys.push_back("ESR_APIErrorMessage");
    EXPECT_EQ(keysOf(out), expectedKeys);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const pv::Value msp = out.get(std::to_string(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(msp.get("readFail"), pv::U64(1234 + i));
        EXPECT_EQ(msp.get("boot_block_refresh"), pv::U64(i));
        EXPECT_EQ(msp.get("device_config"), pv::U64(7));
        for (const std::string& key : kOtherDataKeys) EXPECT_TRUE(msp.contains(key)) << key;
        // The derived fields describe the whole device, not one MSP, so each MSP repeats the same
        // host writes from the FTL counters.
        EXPECT_EQ(msp.get("ESR_hostWrites"), pv::U64(123456789));
        EXPECT_EQ(msp.get("ESR_DQ_Capacity_GB"), pv::U32(64));
    }
    // Counted by asking until MSP 3 failed, then each read again.
    EXPECT_EQ(mspRequests(*driver), (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 1, 2}));
    // Just the type is checked here; msp_count_message_test.cpp checks the text for a controller
    // with three MSPs.
    EXPECT_TRUE(out.get("ESR_APIErrorMessage").isString());
}

TEST_F(Whitelisted, MSPCountersAreRoundedButTheDerivedFieldsAddedAfterwardsAreNot) {
    addFTLController()->setTunnelList(kMSPCommand, mspBuffers(2));
    const pv::Value msp = CopyWhitelistedNANDMSPInfo(1).get("1");
    EXPECT_EQ(msp.get("readFail"), pv::U64(1200));  // 1235 to 2 digits
    // A one-digit number is unchanged by rounding to one or more digits.
    EXPECT_EQ(msp.get("device_config"), pv::U64(7));
    // The MSP whitelist would give host writes 8 digits and average SLC
    // cycles 6, but the derived fields join after the filter.
    EXPECT_EQ(msp.get("ESR_hostWrites"), pv::U64(123456789));
    EXPECT_EQ(msp.get("ESR_averageSLCPECycles"), pv::U64(1234567));
    // The storage statistics test sees this same number rounded to U64(2400); the signed,
    // unrounded value here shows that the filter did not touch it.
    EXPECT_EQ(msp.get("ESR_DQ_Diskfullness_BP"), pv::I64(2441));
}

TEST_F(Whitelisted, TenRespondingMSPsAreTheMost) {
    auto driver = addFTLController();
    // Eleven MSPs would answer, one more than the limit, so the count ends because of the limit
    // and not because of a failed request.
    driver->setTunnelList(kMSPCommand, mspBuffers(11));

    const pv::Value out = CopyWhitelistedNANDMSPInfo(0);

    std::vector<std::string> expectedKeys = decimalKeys(10);
    expectedKeys.push_back("ESR_APIErrorMessage");
    EXPECT_EQ(keysOf(out), expectedKeys);
    EXPECT_EQ(out.get("9").get("readFail"), pv::U64(1243));
    const std::vector<std::uint32_t> requests = mspRequests(*driver);
    // Ten requests while counting and ten more while reading.
    EXPECT_EQ(requests.size(), 20u);
    // Index 10 has a buffer but is not even asked for.
    for (const std::uint32_t index : requests) EXPECT_LT(index, 10u);
    // Nothing failed on the way.
    EXPECT_EQ(out.get("ESR_APIErrorMessage"), pv::String("NA"));
    // A status that converts to true means the last walk ran to its end.
    EXPECT_TRUE(lastMSPWalkStop());
}

TEST_F(Whitelisted, FailingSecondReadKeepsTheMSPsReadBeforeIt) {
    // Built by hand instead of through addFTLController, because the failing wrapper has to be the
    // driver that is registered, with this one behind it.
    auto inner = std::make_shared<sim::NandControllerDriver>();
    inner->setTunnel(kStatsCommand, ftlBuffer());
    inner->setTunnelList(kMSPCommand, mspBuffers(10));
    // MSP 1 answers both phases while being counted, then fails.
    addEntry("nand", "ZorvaANS3NVMeController", std::make_shared<MSPFailsAfter>(inner, 1, 2));

    const pv::Value out = CopyWhitelistedNANDMSPInfo(0);

    // MSP 0 was read before the failure and stays in the result; MSP 1 gets no entry, not even an
    // empty one.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"0", "ESR_APIErrorMessage"}));
    EXPECT_EQ(out.get("0").get("readFail"), pv::U64(1234));
    // The third call for MSP 1 is the size phase of its second read, hence the text about the data
    // size. The first message recorded sticks, so the message of the walk itself does not replace
    // it.
    EXPECT_EQ(out.get("ESR_APIErrorMessage"),
              pv::String("executeTunnelCommand: IOConnectCallStructMethod failed while retrieving data size"));
    // The walk stopped at MSP 1: MSP 2 was counted but never read. The stop is
    // known as such although the tunnel's own message came first.
    const std::vector<std::uint32_t> requests = mspRequests(*inner);
    // The one request for MSP 2 comes from the counting pass; a walk that went on after the
    // failure would make it two.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 2u), 1);
    const diag::Status stop = lastMSPWalkStop();
    EXPECT_FALSE(stop);
    EXPECT_EQ(stop.message(), "gatherASPMSPData: getNANDMSPBuffer tunnel command failed !");
}

TEST_F(Whitelisted, UnparsableMSPStopsTheWalk) {
    std::vector<std::string> buffers = mspBuffers(10);
    // A buffer with nothing but the end marker passes both tunnel phases, so MSP 2 is counted like
    // the others and fails when it is parsed.
    std::vector<std::uint8_t> onlyEnd;
    appendMSPEndMarker(onlyEnd);
    buffers[2] = asText(onlyEnd);  // answers, but holds no counter
    addFTLController()->setTunnelList(kMSPCommand, buffers);

    const pv::Value out = CopyWhitelistedNANDMSPInfo(0);

    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"0", "1", "ESR_APIErrorMessage"}));
    // The tunnel calls succeeded, so no earlier message was recorded and the one from the walk is
    // reported, unlike in the test above.
    EXPECT_EQ(out.get("ESR_APIErrorMessage"), pv::String("gatherASPMSPData: parseMSP failed !"));
    // The reason tells a buffer that could not be parsed from a tunnel call that failed.
    EXPECT_EQ(lastMSPWalkStop().reason(), diag::Reason::BadInput);
}

// The first message of the process is the one that sticks, so each way of
// finding no MSP data is a test of its own.
TEST_F(Whitelisted, NoControllerGivesOnlyTheMessage) {
    EXPECT_EQ(CopyWhitelistedNANDMSPInfo(1),
              pv::Dictionary({{"ESR_APIErrorMessage", pv::String("gatherASPMSPData: Could not get nand_exporter_t")}}));
}

TEST_F(Whitelisted, ControllerWithoutMSPSupportGivesOnlyTheMessage) {
    // The controller does have MSP buffers to give, so the empty result can come only from the
    // library turning down this class.
    auto driver = addFTLController("ZorvaEmbeddedNVMeController");
    driver->setTunnelList(kMSPCommand, mspBuffers(3));
    EXPECT_EQ(CopyWhitelistedNANDMSPInfo(1),
              pv::Dictionary(
                  {{"ESR_APIErrorMessage", pv::String("gatherASPMSPData: Controller does not support MSP data")}}));
    // The refusal comes before any MSP request is sent.
    EXPECT_TRUE(mspRequests(*driver).empty());
    // The early return must still close whatever it opened.
    EXPECT_EQ(driver->opens(), driver->closes());
}

TEST_F(Whitelisted, NoAnsweringMSPGivesOnlyTheMessage) {
    // The controller has FTL counters but no MSP list, so index 0 already fails. That is recorded
    // as an error, and with no MSP to attach them to the derived fields do not appear either.
    addFTLController();
    EXPECT_EQ(CopyWhitelistedNANDMSPInfo(1),
              pv::Dictionary({{"ESR_APIErrorMessage",
                               pv::String("executeTunnelCommand: IOConnectCallStructMethod failed while retrieving "
                                          "data size")}}));
}

// --- FTL counters ------------------------------------------------------------

TEST_F(Whitelisted, FTLQueryLeavesTheDerivedFieldsInTheCachedDictionary) {
    auto driver = addFTLController();

    const pv::Value out = CopyWhitelistedNANDFTLInfo(0);

    EXPECT_EQ(out.get("hostWrites"), pv::U64(123456789));
    EXPECT_EQ(out.get("numFactoryBad"), pv::U64(123456));
    EXPECT_EQ(out.get("ESR_formatWeeksSince2000"), pv::U64(1000));
    EXPECT_EQ(out.get("ESR_DQ_Capacity_GB"), pv::U32(64));
    EXPECT_EQ(out.get("ESR_DQ_Diskfullness_BP"), pv::I64(2441));
    EXPECT_EQ(out.get("ESR_storeDemoMode"), pv::I32(0));
    // "NA" is the message as long as nothing has failed in the process.
    EXPECT_EQ(out.get("ESR_APIErrorMessage"), pv::String("NA"));
    // Reported by the firmware but not whitelisted.
    EXPECT_FALSE(out.contains("version"));
    EXPECT_FALSE(out.contains("hostWriteXacts"));

    // This returns the dictionary that the query worked on, before filtering. Finding the derived
    // fields in it shows that the query stored them there and not just in its own result.
    const pv::Value cached = gatherASPFTLData();
    EXPECT_EQ(cached.get("ESR_DQ_Diskfullness_BP"), pv::I64(2441));
    EXPECT_EQ(cached.get("ESR_hostWrites"), pv::U64(123456789));
    EXPECT_EQ(cached.get("version"), pv::U64(3));  // the cache itself is not filtered

    // A later query refreshes the derived fields in the cache without asking
    // the controller for the counters again.
    setDiskUsage(32768 * kMiB, 16384 * kMiB);
    // 16384 of 32768 MiB is one half, or 5000 ten-thousandths, so the derived field was computed
    // anew.
    EXPECT_EQ(CopyWhitelistedNANDFTLInfo(0).get("ESR_DQ_Diskfullness_BP"), pv::I64(5000));
    EXPECT_EQ(gatherASPFTLData().get("ESR_DQ_Diskfullness_BP"), pv::I64(5000));
    // Two queries and two direct gatherings have opened the controller once, so the counters came
    // from the cache after the first.
    EXPECT_EQ(driver->opens(), 1u);
}

TEST_F(Whitelisted, StoreDemoModeKeepsItsOneDigitWhenRounded) {
    addFTLController();
    struct Case {
        pv::Value preference;  // none: not set
        std::int32_t flag;
        pv::Value expected;
    };
    // Only a boolean true counts as set; false, a missing preference and the string "yes" all give
    // 0. The expected type follows the flag: I32 unrounded, U64 rounded.
    const Case cases[] = {
        {pv::Bool(true), 0, pv::I32(1)},  {pv::Bool(true), 1, pv::U64(1)}, {pv::Bool(true), 0x100, pv::I32(1)},
        {pv::Bool(false), 1, pv::U64(0)}, {pv::Value(), 1, pv::U64(0)},    {pv::String("yes"), 1, pv::U64(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preference.describe() + " flag " + std::to_string(c.flag));
        // The preference changes between rounds while the cached counters stay, so each query has
        // to read it again.
        device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", c.preference);
        const pv::Value out = CopyWhitelistedNANDFTLInfo(c.flag);
        EXPECT_EQ(out.get("ESR_storeDemoMode"), c.expected);
        EXPECT_EQ(out.get("hostWrites"), roundingRequested(c.flag) ? pv::U64(123456790) : pv::U64(123456789));
    }
}

TEST_F(Whitelisted, FTLQueryWithoutAControllerCarriesOnlyTheMessage) {
    // The disk usage is set, yet no derived field appears: without FTL counters there is nothing
    // to add them to.
    EXPECT_EQ(CopyWhitelistedNANDFTLInfo(1),
              pv::Dictionary({{"ESR_APIErrorMessage", pv::String("gatherASPFTLData: Could not get nand_exporter_t")}}));
}

// --- storage statistics --------------------------------------------------------

TEST_F(Whitelisted, StatsCarryTheDerivedFieldsThenTheNineImageCountersInOrder) {
    addFTLController();
    auto ean = addEan();
    std::uint64_t value = 1048576;
    // Each counter gets its own value, 1111 above the one before, so two swapped counters cannot
    // go unnoticed. The reader function stored with a counter tells whether it is an image size or
    // an update count.
    for (const EANCounterKey& counter : kEANCounterKeys) {
        if (counter.read == GetEANImageSize)
            ean->setImageSize(counter.imageCode, value);
        else
            ean->setUpdateCount(counter.imageCode, value);
        value += 1111;
    }

    const pv::Value out = CopyWhitelistedStorageStats(0);

    std::vector<std::string> expectedKeys = kOtherDataKeys;
    for (const EANCounterKey& counter : kEANCounterKeys) expectedKeys.push_back(counter.key);
    expectedKeys.push_back("ESR_APIErrorMessage");
    EXPECT_EQ(keysOf(out), expectedKeys);
    EXPECT_EQ(out.get("EAN_imageSize_BIC"), pv::U64(1048576));
    // The ninth and last counter, eight steps above the first: 1057464.
    EXPECT_EQ(out.get("EAN_updateCount_LowPowerEM"), pv::U64(1048576 + 8 * 1111));
    // Each counter opens and closes the service once. The check stands before the second query so
    // that it covers the first alone.
    EXPECT_EQ(ean->opens(), 9u);
    EXPECT_EQ(ean->closes(), 9u);

    const pv::Value rounded = CopyWhitelistedStorageStats(1);
    // 1048576 drops 76, which is at least half of 100, and rounds up.
    EXPECT_EQ(rounded.get("EAN_imageSize_BIC"), pv::U64(1048600));       // 5 digits
    EXPECT_EQ(rounded.get("EAN_updateCount_FW"), pv::U64(1051000));      // 1050798 to 4 digits
    // Unlike in the MSP query, the derived fields go through the filter here, so they are rounded
    // and become unsigned.
    EXPECT_EQ(rounded.get("ESR_DQ_Diskfullness_BP"), pv::U64(2400));     // 2441 to 2 digits
    EXPECT_EQ(rounded.get("ESR_hostWrites"), pv::U64(123456790));        // 8 digits
    EXPECT_EQ(rounded.get("ESR_averageSLCPECycles"), pv::U64(1234570));  // 6 digits
    EXPECT_EQ(rounded.get("ESR_APIErrorMessage"), pv::String("NA"));
}

TEST_F(Whitelisted, FailedImageReadsAreZero) {
    addFTLController();
    auto ean = addEan();
    // Every image has both a size and a count, so a zero below can come only from the failed read
    // and not from a value that was not set.
    for (const EANCounterKey& counter : kEANCounterKeys) {
        ean->setImageSize(counter.imageCode, 500);
        ean->setUpdateCount(counter.imageCode, 9);
    }
    // The fault is tied to the update count selector, which leaves the size reads working.
    ean->addFault({kEANUpdateCountSelector, std::nullopt, platform::kErrorGeneral});

    const pv::Value out = CopyWhitelistedStorageStats(0);

    for (const EANCounterKey& counter : kEANCounterKeys) {
        const bool isSize = counter.read == GetEANImageSize;
        EXPECT_EQ(out.get(counter.key), pv::U64(isSize ? 500 : 0)) << counter.key;
    }
    EXPECT_EQ(out.get("ESR_DQ_Capacity_GB"), pv::U32(64));
}

TEST_F(Whitelisted, StatsWithoutAnyServiceStillHoldEveryImageCounter) {
    const pv::Value out = CopyWhitelistedStorageStats(1);
    for (const EANCounterKey& counter : kEANCounterKeys) EXPECT_EQ(out.get(counter.key), pv::U64(0)) << counter.key;
    // Without FTL counters there are no derived fields either.
    EXPECT_EQ(out.count(), kEANCounterKeys.size() + 1);
    EXPECT_EQ(out.get("ESR_APIErrorMessage"), pv::String("gatherASPFTLData: Could not get nand_exporter_t"));
}

}  // namespace
