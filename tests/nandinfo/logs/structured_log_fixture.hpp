// A flash controller under an NVMe bridge that carries its characteristics,
// with a crash-report service, and readers of what the dump left in the
// state directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nandinfo/controller/controller_fixture.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "pv/json.hpp"

namespace structured_log_test {

inline std::string bytesOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline pv::Value s4eCharacteristics(std::int32_t buses = 2) {
    return pv::Dictionary(
        {{"chip-id", pv::String("S4E")}, {"manufacturer-id", pv::String("4582603a5700")}, {"num-bus", pv::I32(buses)}});
}

// The statistics buffer of the write amplification figures: bandErases,
// pagesPerVirtualBlock, bytesPerPage and hostWrites, then the end marker.
struct Stats {
    std::uint64_t bandErases = 0;
    std::uint64_t pagesPerVirtualBlock = 1024;
    std::uint64_t bytesPerPage = 16384;
    std::uint64_t hostWrites = 0;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> extra;  // more single counters by key ID
};

inline std::string statsBuffer(const Stats& s) {
    std::vector<std::uint8_t> out;
    nandinfo::appendCounterRecord(out, 20, {s.bandErases});
    nandinfo::appendCounterRecord(out, 50, {s.pagesPerVirtualBlock});
    nandinfo::appendCounterRecord(out, 49, {s.bytesPerPage});
    nandinfo::appendCounterRecord(out, 4, {s.hostWrites});
    for (const auto& [id, value] : s.extra) nandinfo::appendCounterRecord(out, id, {value});
    nandinfo::appendCounterEndMarker(out);
    return bytesOf(out);
}

class StructuredLogTest : public controller_test::ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        device.setMember("crashReporter", pv::Dictionary({{"systemID", pv::String("SYS-1")},
                                                          {"hardwareModel", pv::String("ZM11")},
                                                          {"osVersion", pv::String("17.2")},
                                                          {"submissionAllowed", pv::Bool(true)}}));
    }

    // The controller's entry under a bridge whose property named by the row's
    // characteristics key holds `characteristics` (none: no such property).
    std::shared_ptr<sim::NandControllerDriver> addDumpController(
        const std::string& className = "ZorvaANS3NVMeController",
        const pv::Value& characteristics = s4eCharacteristics(),
        const std::string& characteristicsKey = "Controller Characteristics") {
        sim::EntryDescriptor bridge;
        bridge.id = "bridge";
        bridge.className = "ZorvaNVMeBridge";
        if (characteristics) bridge.properties = pv::Dictionary({{characteristicsKey, characteristics}});
        const diag::Status added = device.registry().addEntry(std::move(bridge));
        EXPECT_TRUE(added) << added.message();
        auto driver = std::make_shared<sim::NandControllerDriver>();
        sim::EntryDescriptor nand;
        nand.id = "nand";
        nand.className = className;
        nand.parent = "bridge";
        nand.driver = driver;
        const diag::Status addedNand = device.registry().addEntry(std::move(nand));
        EXPECT_TRUE(addedNand) << addedNand.message();
        return driver;
    }

    // The structured-data records in the order they were written; every one
    // must be of the storage log's type.
    std::vector<pv::Value> structuredRecords() const {
        std::vector<pv::Value> out;
        std::ifstream in(std::filesystem::path(device.stateDir()) / "crashreporter" / "structured.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            const pv::Value entry = pv::fromJson(line).valueOr(pv::Value());
            EXPECT_EQ(entry.get("type").asI64(), 176) << line;
            out.push_back(entry.get("record"));
        }
        return out;
    }

    // The texts of the logs for submission.
    std::vector<std::string> submissions() const {
        std::vector<std::string> out;
        const auto dir = std::filesystem::path(device.stateDir()) / "crashreporter" / "submissions";
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }
};

}  // namespace structured_log_test
