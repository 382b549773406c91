// The storage reporter on devices built in code: the five attributes in
// order, the capacity arithmetic, the serial number's two controller classes
// and two byte forms, and what is stored when a source is missing.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_classes.hpp"
#include "components/component_storage.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "reporter/host_calls.hpp"
#include "support/sim_fixture.hpp"

namespace {

using Keys = std::vector<std::string>;

const std::string kRefurbishable(nandinfo::kNANDHealthInfoIsNANDRefurbishable);

// Looks the number up in the library's own table, so tests can name counters. An unknown name
// marks the test as failed but returns 0 and lets it run on, since a fatal assertion cannot be
// used in a function that returns a value.
std::uint32_t keyId(std::string_view name) {
    for (const nandinfo::StatsBufferKey& key : nandinfo::statsBufferKeys()) {
        if (key.name() == name) return key.id;
    }
    ADD_FAILURE() << "no FTL key " << name;
    return 0;
}

// Goes by the length of the view, so empty text becomes an empty data value, which the serial
// number cases tell apart from a missing property.
pv::Value bytes(std::string_view text) { return pv::Data(std::vector<std::uint8_t>(text.begin(), text.end())); }

// Builds a device piece by piece: registry entries with or without a driver, the root volume and
// the canned answers. Tests then either call report(), which goes through the host's path and
// yields the whole dictionary, or ask the storage member directly when a single accessor matters.
class StorageReporter : public SimTest {
protected:
    // Without a driver the entry only carries properties, which is enough for serial number tests.
    // The fatal assertion leaves this helper only, so the calling test goes on after a failed add.
    void addEntry(const std::string& id, const std::string& className, pv::Value properties,
                  std::shared_ptr<sim::Driver> driver = nullptr) {
        sim::EntryDescriptor descriptor;
        descriptor.id = id;
        descriptor.className = className;
        descriptor.properties = std::move(properties);
        descriptor.driver = std::move(driver);
        const diag::Status added = device.registry().addEntry(std::move(descriptor));
        ASSERT_TRUE(added) << added.message();
    }

    // A flash controller whose statistics command answers these counters.
    void addController(const std::string& className, pv::Value properties,
                       std::vector<std::pair<std::string_view, std::uint64_t>> counters) {
        // Each counter becomes a record with a single value, and the end marker has to follow the
        // last record.
        std::vector<std::uint8_t> buffer;
        for (const auto& [name, value] : counters) nandinfo::appendCounterRecord(buffer, keyId(name), {value});
        nandinfo::appendCounterEndMarker(buffer);
        auto driver = std::make_shared<sim::NandControllerDriver>();
        // Building the string from a range keeps zero bytes inside the buffer, which a C string
        // would cut off.
        driver->setTunnel(13, std::string(buffer.begin(), buffer.end()));
        addEntry("nand", className, std::move(properties), driver);
    }

    // Sets a file system table that holds "/" and nothing else.
    void setRootVolume(pv::Value volume) { device.setMember("fileSystem", pv::Dictionary({{"/", std::move(volume)}})); }

    // What the host gets for the component "Storage".
    pv::Value report(bool* present = nullptr) {
        // Registration comes first because the component is then asked for by its name.
        diag::registerComponentClasses();
        const diag::HostCallsResult calls = diag::makeHostCalls(diag::RHComponentIdentity{"Storage", std::nullopt});
        if (present != nullptr) *present = calls.present;
        return calls.attributes;
    }

    diag::ComponentStorage storage;
};

TEST_F(StorageReporter, StoresTheFiveAttributesInOrder) {
    // 15,625,000 blocks of 4096 bytes make 64,000,000,000, the capacity expected below as a
    // decimal string.
    setRootVolume(pv::Dictionary({{"blocks", pv::I64(15'625'000)}, {"blockSize", pv::I64(4096)}}));
    // The three amounts differ, so taking totalDataAvailable for nandAvailable would be noticed.
    // Signed and unsigned numbers both have to come out as decimal text.
    device.setAnswer("DiskUsage", pv::Dictionary({{"amountDataAvailable", pv::I64(21'474'836'480)},
                                                  {"totalDataAvailable", pv::I64(25'769'803'776)},
                                                  {"totalDiskCapacity", pv::U64(34'359'738'368)}}));
    addController("ZorvaEmbeddedNVMeController", pv::Dictionary({{"Serial Number", pv::String("C07X2410N0M7K2Q")}}),
                  {{"numGrownBad", 6}, {"percentUsed", 12}, {"ueccReads", 2}});

    bool present = false;
    const pv::Value attributes = report(&present);
    EXPECT_TRUE(present);
    EXPECT_EQ(attributes.keys(),
              (Keys{"nandCapacity", "nandAvailable", "nandTotalDiskCapacity", "serialNumber", "nandInfo"}));
    EXPECT_EQ(attributes.get("nandCapacity"), pv::String("64000000000"));
    EXPECT_EQ(attributes.get("nandAvailable"), pv::String("21474836480"));
    EXPECT_EQ(attributes.get("nandTotalDiskCapacity"), pv::String("34359738368"));
    EXPECT_EQ(attributes.get("serialNumber"), pv::String("C07X2410N0M7K2Q"));
    // The three counters written above return as 12, 2 and 6. The end-to-end error count has no
    // counter in the buffer and still appears, as 0. On success the error message entry is present
    // too and reads "NA".
    EXPECT_EQ(attributes.get("nandInfo"), pv::Dictionary({{nandinfo::kNANDHealthInfoMaxPercentUsed, pv::I64(12)},
                                                          {nandinfo::kNANDHealthInfoMaxE2EErrors, pv::I64(0)},
                                                          {nandinfo::kNANDHealthInfoHostReadErrors, pv::I64(2)},
                                                          {nandinfo::kNANDHealthInfoNumGrownBadBlocks, pv::U64(6)},
                                                          {kRefurbishable, pv::I32(1)},
                                                          {"ESR_APIErrorMessage", pv::String("NA")}}));
}

TEST_F(StorageReporter, SecondControllerClassGivesTheSerialAfterTheFirstMisses) {
    // The first class has no entry here, which accounts for exactly one logged miss before the
    // second class answers.
    addEntry("ans2", "ZorvaANS2NVMeController", pv::Dictionary({{"Serial Number", pv::String("ANS2SERIAL")}}));
    EXPECT_EQ(storage.serialNumber(), pv::String("ANS2SERIAL"));
    EXPECT_LOG_COUNT(device, "diag", 6, "error", "IO service not found", 1);
}

TEST_F(StorageReporter, SerialNumberForms) {
    // Both classes exist, so "FALLBACK" in a result means that the first entry was found but its
    // property gave no answer.
    addEntry("embedded", "ZorvaEmbeddedNVMeController", pv::Dictionary());
    addEntry("ans2", "ZorvaANS2NVMeController", pv::Dictionary({{"Serial Number", pv::String("FALLBACK")}}));
    struct Case {
        const char* what;
        pv::Value property;  // of the first class; none: it has no serial number
        pv::Value expected;
    };
    // What ends the search is a property of a usable kind, not a usable result. Data with the byte
    // 0xFF, which cannot occur in UTF-8, gives null and empty data gives an empty string, both
    // without asking the second class. A missing property or a floating-point number moves on to
    // it.
    const Case cases[] = {
        {"string", pv::String("C07X\xC3\xA9"), pv::String("C07X\xC3\xA9")},
        {"data", bytes("C07X\xC3\xA9"), pv::String("C07X\xC3\xA9")},
        {"data that is not UTF-8", bytes("C07X\xFF"), pv::Null()},
        {"empty data", bytes(""), pv::String("")},
        {"property missing: the next class answers", pv::Value(), pv::String("FALLBACK")},
        {"a kind without a byte form ends nowhere", pv::F64(1.5), pv::String("FALLBACK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(device.registry().setProperty("embedded", "Serial Number", c.property));
        EXPECT_EQ(storage.serialNumber(), c.expected);
    }
    // An entry without the property logs a different line from a class without an entry, which
    // gives "IO service not found".
    EXPECT_LOG(device, "diag", 6, "error", "ioreg entry does not exist");
}

TEST_F(StorageReporter, MissingSourcesGiveNullAndNoLogLine) {
    setRootVolume(pv::Null());  // a volume whose statistics cannot be read
    EXPECT_EQ(storage.dataCapacity(), pv::Null());
    EXPECT_EQ(storage.dataAvailable(), pv::Null());
    EXPECT_EQ(storage.totalDiskCapacity(), pv::Null());
    EXPECT_EQ(storage.serialNumber(), pv::Null());

    // An answer without the available amount, and a volume whose size does
    // not fit in 64 bits.
    device.setAnswer("DiskUsage", pv::Dictionary({{"totalDiskCapacity", pv::I64(1024)}}));
    // 2^62 blocks of 8 bytes are 2^65 bytes. Unsigned 64-bit multiplication would wrap to 0, so
    // the expected null shows that the overflow is detected and not reported as an empty disk.
    setRootVolume(pv::Dictionary({{"blocks", pv::U64(std::uint64_t{1} << 62)}, {"blockSize", pv::I64(8)}}));
    EXPECT_EQ(storage.dataCapacity(), pv::Null());
    // Each amount is judged on its own: the same answer gives null for the missing field and
    // "1024" for the one it holds.
    EXPECT_EQ(storage.dataAvailable(), pv::Null());
    EXPECT_EQ(storage.totalDiskCapacity(), pv::String("1024"));

    // Only the registry helper's misses for the serial number were logged.
    for (const sim::LogLine& line : device.logs().lines()) {
        // The null capacity and usage values must leave no line of their own, so any other text
        // fails here.
        EXPECT_TRUE(line.text == "IO service not found") << describeLogs(device.logs());
    }
}

TEST_F(StorageReporter, LibraryFailureStillStoresTheServiceSummary) {
    // No controller is registered, so the library has nothing to read its counters from, and the
    // answer lacks the total capacity.
    device.setAnswer("DiskUsage", pv::Dictionary({{"amountDataAvailable", pv::I64(5)}}));
    const pv::Value attributes = report();
    // Keys stay in place when their source is missing. A reader of the report finds a null, not a
    // shorter dictionary.
    EXPECT_EQ(attributes.keys(),
              (Keys{"nandCapacity", "nandAvailable", "nandTotalDiskCapacity", "serialNumber", "nandInfo"}));
    EXPECT_EQ(attributes.get("nandAvailable"), pv::String("5"));
    EXPECT_EQ(attributes.get("nandTotalDiskCapacity"), pv::Null());
    // With the library failing, the refurbishable flag is still 1 and the message entry carries
    // the reason in place of "NA". The counter entries are left out, not set to zero.
    EXPECT_EQ(attributes.get("nandInfo"),
              pv::Dictionary({{kRefurbishable, pv::I32(1)},
                              {"ESR_APIErrorMessage", pv::String("gatherASPFTLData: Could not get nand_exporter_t")}}));
}

}  // namespace
