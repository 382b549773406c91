#include "platform/host/edid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "edid_bytes.hpp"

namespace {

using host_test::Bytes;
using host_test::EdidFields;
using host_test::makeEdid;

TEST(EdidDecoder, MonitorWithCeaExtension) {
    const auto result = host::decodeEdid(makeEdid());
    ASSERT_TRUE(result.info) << result.error;
    const host::EdidInfo& e = *result.info;
    EXPECT_EQ(e.manufacturerPNPID, "QLX");
    EXPECT_EQ(e.productID, 49408);
    EXPECT_EQ(e.serial, 0x01010101u);
    EXPECT_EQ(e.monitorName, "QLX UHD TV");
    EXPECT_EQ(e.weekOfManufacture, 23u);
    EXPECT_EQ(e.yearOfManufacture, 2024u);
    EXPECT_EQ(e.physicalAddress, 0x1000);
    EXPECT_EQ(host::physicalAddressText(*e.physicalAddress), "1.0.0.0");
    ASSERT_TRUE(e.preferredMode);
    EXPECT_EQ(e.preferredMode->width, 1920u);
    EXPECT_EQ(e.preferredMode->height, 1080u);
    EXPECT_DOUBLE_EQ(e.preferredMode->framePeriod, 1.0 / 60.0);
    EXPECT_EQ(e.extensionBlocks, 1u);
    EXPECT_TRUE(result.warning.empty());
}

TEST(EdidDecoder, BaseBlockAloneAndModelYear) {
    EdidFields f;
    f.cea = false;
    f.week = 0xFF;  // the year byte is then a model year
    f.year = 2021;
    f.timing = host_test::uhd30Timing();
    const auto result = host::decodeEdid(makeEdid(f));
    ASSERT_TRUE(result.info) << result.error;
    EXPECT_FALSE(result.info->physicalAddress);
    EXPECT_FALSE(result.info->weekOfManufacture);
    EXPECT_FALSE(result.info->yearOfManufacture);
    EXPECT_EQ(result.info->modelYear, 2021u);
    ASSERT_TRUE(result.info->preferredMode);
    EXPECT_EQ(result.info->preferredMode->width, 3840u);
    EXPECT_EQ(result.info->preferredMode->height, 2160u);
    EXPECT_DOUBLE_EQ(result.info->preferredMode->framePeriod, 1.0 / 30.0);
}

TEST(EdidDecoder, RefusesWhatIsNotAWholeBaseBlock) {
    Bytes good = makeEdid();
    Bytes truncated(good.begin(), good.begin() + 100);
    Bytes badHeader = good;
    badHeader[0] = 0x01;
    host_test::sealBlock(badHeader, 0);
    Bytes badSum = good;
    badSum[20] ^= 0x01;
    Bytes huge(host::kMaxEdidSize + 128, 0);
    for (const auto& [bytes, words] : std::vector<std::pair<Bytes, std::string>>{
             {truncated, "truncated"}, {badHeader, "header"}, {badSum, "checksum"}, {huge, "more than"}}) {
        const auto result = host::decodeEdid(bytes);
        EXPECT_FALSE(result.info);
        EXPECT_NE(result.error.find(words), std::string::npos) << result.error;
    }
}

TEST(EdidDecoder, ExtensionsAreReadOnlyWhereTheyAreSound) {
    // A bad extension checksum keeps the base block and says so.
    Bytes badExtension = makeEdid();
    badExtension[130] ^= 0x01;
    auto result = host::decodeEdid(badExtension);
    ASSERT_TRUE(result.info);
    EXPECT_FALSE(result.info->physicalAddress);
    EXPECT_NE(result.warning.find("extension block 1"), std::string::npos);

    // More extensions announced than there are bytes: only the real one is read.
    Bytes overcounted = makeEdid();
    overcounted[126] = 200;
    host_test::sealBlock(overcounted, 0);
    result = host::decodeEdid(overcounted);
    ASSERT_TRUE(result.info);
    EXPECT_EQ(result.info->extensionBlocks, 1u);
    EXPECT_EQ(result.info->physicalAddress, 0x1000);

    // A data block whose length runs past the collection is not read.
    Bytes overlong = makeEdid();
    overlong[128 + 2] = 9;  // the collection now ends inside the vendor block
    host_test::sealBlock(overlong, 1);
    result = host::decodeEdid(overlong);
    ASSERT_TRUE(result.info);
    EXPECT_FALSE(result.info->physicalAddress);

    // No descriptor that is a timing: no preferred mode.
    EdidFields noTiming;
    noTiming.timing.assign(18, 0);
    noTiming.timing[3] = 0x10;
    result = host::decodeEdid(makeEdid(noTiming));
    ASSERT_TRUE(result.info);
    EXPECT_FALSE(result.info->preferredMode);
}

// Debian's edid-decode reads the same bytes; its account of the fields the
// reporters show must agree with ours.
std::string runOracle(const Bytes& edid) {
    const auto path = std::filesystem::temp_directory_path() / ("edid-oracle-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(edid.data()), static_cast<std::streamsize>(edid.size()));
    }
    std::string text;
    const std::string command = "edid-decode '" + path.string() + "' 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), n);
        ::pclose(pipe);
    }
    std::filesystem::remove(path);
    return text;
}

std::string match(const std::string& text, const char* pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

TEST(EdidDecoder, AgreesWithEdidDecode) {
    ASSERT_EQ(std::system("command -v edid-decode >/dev/null 2>&1"), 0)
        << "edid-decode is not installed (scripts/bootstrap installs it)";
    const EdidFields tv = host_test::loungeTvFields();
    for (const Bytes& edid : {makeEdid(), makeEdid(tv)}) {
        const auto ours = host::decodeEdid(edid);
        ASSERT_TRUE(ours.info) << ours.error;
        const std::string theirs = runOracle(edid);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(match(theirs, R"(Manufacturer: (\w+))"), ours.info->manufacturerPNPID);
        EXPECT_EQ(match(theirs, R"(Model: (\d+))"), std::to_string(ours.info->productID));
        EXPECT_EQ(match(theirs, R"(Made in: week (\d+))"), std::to_string(*ours.info->weekOfManufacture));
        EXPECT_EQ(match(theirs, R"(Made in: week \d+ of (\d+))"), std::to_string(*ours.info->yearOfManufacture));
        EXPECT_EQ(match(theirs, R"(Display Product Name: '([^']*)')"), *ours.info->monitorName);
        EXPECT_EQ(match(theirs, R"(Source physical address: ([0-9.]+))"),
                  host::physicalAddressText(*ours.info->physicalAddress));
        const auto& mode = *ours.info->preferredMode;
        EXPECT_EQ(match(theirs, R"(DTD 1:\s+(\d+x\d+))"),
                  std::to_string(mode.width) + "x" + std::to_string(mode.height));
        const double hz = std::stod(match(theirs, R"(DTD 1:\s+\d+x\d+\s+([0-9.]+) Hz)"));
        EXPECT_NEAR(1.0 / mode.framePeriod, hz, 1e-6);
    }
}

}  // namespace
