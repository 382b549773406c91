/*
 * Checks the EDID decoder in two ways: against fields known in advance and against the edid-decode
 * tool reading the same bytes. Synthetic EDIDs come from makeEdid and are damaged in one place at
 * a time, with the block checksum set again wherever the damage under test is something else. Real
 * monitor dumps are listed in a table that both real-monitor tests walk, one comparing with the
 * pinned fields and one with the tool. For the tool, bytes go to a file, its printed report comes
 * back as text, and a regular expression picks out each field for comparison with the decoded one.
 */
#include "platform/host/edid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "edid_bytes.hpp"

namespace {

using host_test::Bytes;
using host_test::EdidFields;
using host_test::makeEdid;

TEST(EdidDecoder, MonitorWithCeaExtension) {
    const auto result = host::decodeEdid(makeEdid());
    ASSERT_TRUE(result) << result.status().message();
    const host::EdidInfo& e = result->info;
    EXPECT_EQ(e.manufacturerPNPID, "QLX");
    // 0xC100, stored low byte first as 00 C1.
    EXPECT_EQ(e.productID, 49408);
    EXPECT_EQ(e.serial, 0x01010101u);
    EXPECT_EQ(e.monitorName, "QLX UHD TV");
    EXPECT_EQ(e.weekOfManufacture, 23u);
    EXPECT_EQ(e.yearOfManufacture, 2024u);
    EXPECT_EQ(e.physicalAddress, 0x1000);
    // Each hexadecimal digit of the address becomes one part of the dotted text.
    EXPECT_EQ(host::physicalAddressText(*e.physicalAddress), "1.0.0.0");
    ASSERT_TRUE(e.preferredMode);
    EXPECT_EQ(e.preferredMode->width, 1920u);
    EXPECT_EQ(e.preferredMode->height, 1080u);
    // The default timing has a 148.5 MHz clock and 2200 x 1125 pixels per frame with blanking:
    // 2475000 / 148500000 is 1/60 of a second.
    EXPECT_DOUBLE_EQ(e.preferredMode->framePeriod, 1.0 / 60.0);
    EXPECT_EQ(e.extensionBlocks, 1u);
    EXPECT_FALSE(result->warning);
}

TEST(EdidDecoder, BaseBlockAloneAndModelYear) {
    EdidFields f;
    f.cea = false;
    f.week = 0xFF;  // the year byte is then a model year
    f.year = 2021;
    f.timing = host_test::uhd30Timing();
    const auto result = host::decodeEdid(makeEdid(f));
    ASSERT_TRUE(result) << result.status().message();
    // The physical address lives in the CEA extension, which this EDID does not have.
    EXPECT_FALSE(result->info.physicalAddress);
    EXPECT_FALSE(result->info.weekOfManufacture);
    EXPECT_FALSE(result->info.yearOfManufacture);
    // The stored byte is 31, counted from 1990; it must appear here and leave yearOfManufacture
    // empty.
    EXPECT_EQ(result->info.modelYear, 2021u);
    ASSERT_TRUE(result->info.preferredMode);
    EXPECT_EQ(result->info.preferredMode->width, 3840u);
    EXPECT_EQ(result->info.preferredMode->height, 2160u);
    EXPECT_DOUBLE_EQ(result->info.preferredMode->framePeriod, 1.0 / 30.0);
}

TEST(EdidDecoder, RefusesWhatIsNotAWholeBaseBlock) {
    Bytes good = makeEdid();
    Bytes truncated(good.begin(), good.begin() + 100);
    Bytes badHeader = good;
    badHeader[0] = 0x01;
    // The checksum is made right again so that the header is the only reason left to refuse the
    // block.
    host_test::sealBlock(badHeader, 0);
    Bytes badSum = good;
    // One flipped bit, with the header intact and no new seal, leaves the block sum off by one.
    badSum[20] ^= 0x01;
    // One block over the limit. Being all zeros it has a bad header too, so the expected words
    // also show that the size is judged first.
    Bytes huge(host::kMaxEdidSize + 128, 0);
    for (const auto& [bytes, words] : std::vector<std::pair<Bytes, std::string>>{
             {truncated, "truncated"}, {badHeader, "header"}, {badSum, "checksum"}, {huge, "more than"}}) {
        const auto result = host::decodeEdid(bytes);
        EXPECT_FALSE(result);
        // Each message has to name its own cause, which shows that the input was refused for the
        // intended reason.
        EXPECT_NE(result.status().message().find(words), std::string::npos) << result.status().message();
    }
}

TEST(EdidDecoder, ExtensionsAreReadOnlyWhereTheyAreSound) {
    // A bad extension checksum keeps the base block and says so.
    Bytes badExtension = makeEdid();
    // Byte 130 lies in the second block, so the base block's checksum still holds.
    badExtension[130] ^= 0x01;
    auto result = host::decodeEdid(badExtension);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->info.physicalAddress);
    // Blocks are numbered from 0, the base block, so the first extension is block 1.
    EXPECT_NE(result->warning.value_or("").find("extension block 1"), std::string::npos);

    // More extensions announced than there are bytes: only the real one is read.
    Bytes overcounted = makeEdid();
    overcounted[126] = 200;
    // The extension count is part of the base block, which would otherwise be refused for its
    // checksum.
    host_test::sealBlock(overcounted, 0);
    result = host::decodeEdid(overcounted);
    ASSERT_TRUE(result);
    // The count reported is that of the blocks present, 1 in these 256 bytes, and not the 200
    // announced.
    EXPECT_EQ(result->info.extensionBlocks, 1u);
    EXPECT_EQ(result->info.physicalAddress, 0x1000);

    // A data block whose length runs past the collection is not read.
    Bytes overlong = makeEdid();
    // The vendor block starts at offset 6 and its header gives 5 more bytes, up to offset 11,
    // while the collection is cut from 12 to 9.
    overlong[128 + 2] = 9;  // the collection now ends inside the vendor block
    host_test::sealBlock(overlong, 1);
    result = host::decodeEdid(overlong);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->info.physicalAddress);

    // No descriptor that is a timing: no preferred mode.
    EdidFields noTiming;
    // A pixel clock of zero in the first two bytes marks a descriptor that is not a timing; 0x10
    // in the fourth byte makes it a dummy.
    noTiming.timing.assign(18, 0);
    noTiming.timing[3] = 0x10;
    result = host::decodeEdid(makeEdid(noTiming));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->info.preferredMode);
}

// Debian's edid-decode reads the same bytes; its account of the fields the
// reporters show must agree with ours.
std::string runOracleOnFile(const std::string& path) {
    // Stays empty when the pipe cannot be opened or the tool prints nothing. The exit status is
    // not looked at, so callers check for empty text before comparing fields.
    std::string text;
    const std::string command = "edid-decode '" + path + "' 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), n);
        ::pclose(pipe);
    }
    return text;
}

std::string runOracle(const Bytes& edid) {
    // The process id keeps test processes running side by side from sharing a file. Within one
    // process the name is reused, one EDID after another.
    const auto path = std::filesystem::temp_directory_path() / ("edid-oracle-" + std::to_string(::getpid()) + ".bin");
    {
        // The inner scope closes the stream, and so flushes it, before the tool opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(edid.data()), static_cast<std::streamsize>(edid.size()));
    }
    std::string text = runOracleOnFile(path.string());
    std::filesystem::remove(path);
    return text;
}

// The shell's exit status is 0 only when it finds the command.
bool haveOracle() { return std::system("command -v edid-decode >/dev/null 2>&1") == 0; }

// Returns the first capture group, or an empty string when nothing matches. The real-monitor
// comparison relies on this: a field the tool does not print equals the "" used for an empty
// optional.
std::string match(const std::string& text, const char* pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

TEST(EdidDecoder, AgreesWithEdidDecode) {
    // A missing tool fails this test, whereas the real-monitor comparison below skips.
    ASSERT_TRUE(haveOracle()) << "edid-decode is not installed (scripts/bootstrap installs it)";
    const EdidFields tv = host_test::loungeTvFields();
    for (const Bytes& edid : {makeEdid(), makeEdid(tv)}) {
        const auto ours = host::decodeEdid(edid);
        ASSERT_TRUE(ours) << ours.status().message();
        const std::string theirs = runOracle(edid);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(match(theirs, R"(Manufacturer: (\w+))"), ours->info.manufacturerPNPID);
        EXPECT_EQ(match(theirs, R"(Model: (\d+))"), std::to_string(ours->info.productID));
        // Both synthetic EDIDs carry a week, year, name, address and timing, so the optionals are
        // read here without a check.
        EXPECT_EQ(match(theirs, R"(Made in: week (\d+))"), std::to_string(*ours->info.weekOfManufacture));
        EXPECT_EQ(match(theirs, R"(Made in: week \d+ of (\d+))"), std::to_string(*ours->info.yearOfManufacture));
        EXPECT_EQ(match(theirs, R"(Display Product Name: '([^']*)')"), *ours->info.monitorName);
        EXPECT_EQ(match(theirs, R"(Source physical address: ([0-9.]+))"),
                  host::physicalAddressText(*ours->info.physicalAddress));
        const auto& mode = *ours->info.preferredMode;
        EXPECT_EQ(match(theirs, R"(DTD 1:\s+(\d+x\d+))"),
                  std::to_string(mode.width) + "x" + std::to_string(mode.height));
        const double hz = std::stod(match(theirs, R"(DTD 1:\s+\d+x\d+\s+([0-9.]+) Hz)"));
        // The tool prints a rounded decimal, so the rates are compared within a tolerance.
        EXPECT_NEAR(1.0 / mode.framePeriod, hz, 1e-6);
    }
}

// EDIDs read from real monitors (tests/host/data/README.md says where they
// come from). The expected fields are edid-decode's account of each file,
// written down here so that the test holds where edid-decode is missing.
struct RealMonitor {
    // Name only; realMonitorPath adds the directory.
    const char* file;
    // Whole blocks of 128 bytes, one base block plus extensionBlocks: 384 bytes go with 2
    // extensions.
    std::size_t size;
    const char* pnp;
    std::uint16_t productID;
    const char* name;
    // An empty value means that the field must be absent. A row has either a year, with or without
    // a week, or a model year alone.
    std::optional<std::uint32_t> week;
    std::optional<std::uint32_t> year;
    std::optional<std::uint32_t> modelYear;
    const char* physicalAddress;  // nullptr: none
    // The first detailed timing: active pixels and lines, their totals with
    // the blanking, the pixel clock.
    std::uint32_t width, height, totalPixels, totalLines;
    // Ties the totals to the refresh rate: 533.25e6 / (4000 x 2222) gives 59.996625 Hz. A new row
    // has to keep the three consistent, as the test checks the decoded period against both.
    double pixelClockHz;
    double refreshHz;  // as edid-decode prints it
    std::uint32_t extensionBlocks;
};

const std::vector<RealMonitor>& realMonitors() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // through both tests.
    static const std::vector<RealMonitor> monitors{
        {"dell-p2415q-hdmi2.0", 256, "DEL", 41157, "DELL P2415Q", 35, 2016, std::nullopt, "2.0.0.0", 3840, 2160, 4400,
         2250, 594.0e6, 60.0, 1},
        {"sony-x900f-hdmi", 256, "SNY", 33284, "SONY TV  *00", 1, 2018, std::nullopt, "3.0.0.0", 3840, 2160, 4400, 2250,
         594.0e6, 60.0, 1},
        {"acer-xv273k-dp1", 384, "ACR", 1713, "XV273K", 50, 2018, std::nullopt, "1.0.0.0", 3840, 2160, 4000, 2222,
         533.25e6, 59.996625, 2},
        {"dell-e178wfp-vga", 128, "DEL", 53270, "DELL E178WFP", 26, 2008, std::nullopt, nullptr, 1440, 900, 1600, 926,
         88.75e6, 59.901458, 0},
        {"sharp-aquos-hdmi", 256, "SHP", 4091, "SHARP HDMI", std::nullopt, std::nullopt, 2007, "1.0.0.0", 1920, 1080,
         2200, 1125, 148.5e6, 60.0, 1},
        {"panasonic-tx65gxr900-hdmi", 256, "MEI", 41622, "Panasonic-TV", std::nullopt, 2019, std::nullopt, "1.0.0.0",
         3840, 2160, 4400, 2250, 594.0e6, 60.0, 1},
    };
    return monitors;
}

std::string realMonitorPath(const RealMonitor& m) {
    return std::string(DIAG_SOURCE_DIR) + "/tests/host/data/" + m.file;
}

// A file that cannot be opened gives an empty vector, not an error. The stream buffer iterators
// copy the bytes as they are, without skipping whitespace values.
Bytes readRealMonitor(const RealMonitor& m) {
    std::ifstream in(realMonitorPath(m), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EdidDecoder, RealMonitorsGiveTheirKnownFields) {
    for (const RealMonitor& m : realMonitors()) {
        SCOPED_TRACE(m.file);
        const Bytes edid = readRealMonitor(m);
        // Stops on a missing or altered file before its bytes can be mistaken for a decoder
        // failure.
        ASSERT_EQ(edid.size(), m.size);
        const auto result = host::decodeEdid(edid);
        ASSERT_TRUE(result) << result.status().message();
        EXPECT_FALSE(result->warning) << result->warning.value_or("");
        const host::EdidInfo& e = result->info;
        EXPECT_EQ(e.manufacturerPNPID, m.pnp);
        EXPECT_EQ(e.productID, m.productID);
        EXPECT_EQ(e.monitorName, m.name);
        // These compare optionals, so a value decoded where the row has none fails too.
        EXPECT_EQ(e.weekOfManufacture, m.week);
        EXPECT_EQ(e.yearOfManufacture, m.year);
        EXPECT_EQ(e.modelYear, m.modelYear);
        if (m.physicalAddress == nullptr) {
            EXPECT_FALSE(e.physicalAddress);
        } else {
            ASSERT_TRUE(e.physicalAddress);
            EXPECT_EQ(host::physicalAddressText(*e.physicalAddress), m.physicalAddress);
        }
        ASSERT_TRUE(e.preferredMode);
        EXPECT_EQ(e.preferredMode->width, m.width);
        EXPECT_EQ(e.preferredMode->height, m.height);
        EXPECT_FALSE(e.preferredMode->interlaced);
        // The period comes from the totals with blanking, not the visible size: 4400 x 2250 /
        // 594e6 is 1/60 of a second.
        EXPECT_NEAR(e.preferredMode->framePeriod, double(m.totalPixels) * m.totalLines / m.pixelClockHz, 1e-12);
        EXPECT_NEAR(1.0 / e.preferredMode->framePeriod, m.refreshHz, 1e-6);
        EXPECT_EQ(e.extensionBlocks, m.extensionBlocks);
    }
}

// The same files through edid-decode itself, when it is installed.
TEST(EdidDecoder, RealMonitorsAgreeWithEdidDecode) {
    if (!haveOracle()) GTEST_SKIP() << "edid-decode is not installed; the pinned fields were checked";
    for (const RealMonitor& m : realMonitors()) {
        SCOPED_TRACE(m.file);
        const auto ours = host::decodeEdid(readRealMonitor(m));
        ASSERT_TRUE(ours) << ours.status().message();
        const host::EdidInfo& e = ours->info;
        const std::string theirs = runOracleOnFile(realMonitorPath(m));
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(match(theirs, R"(Manufacturer: (\w+))"), e.manufacturerPNPID);
        EXPECT_EQ(match(theirs, R"(Model: (\d+))"), std::to_string(e.productID));
        EXPECT_EQ(match(theirs, R"(Display Product Name: '([^']*)')"), e.monitorName.value_or(""));
        EXPECT_EQ(match(theirs, R"(Made in: week (\d+))"),
                  e.weekOfManufacture ? std::to_string(*e.weekOfManufacture) : "");
        // The week is optional and not captured, so the year is still the first group for the row
        // that has 2019 without a week.
        EXPECT_EQ(match(theirs, R"(Made in: (?:week \d+ of )?(\d+))"),
                  e.yearOfManufacture ? std::to_string(*e.yearOfManufacture) : "");
        EXPECT_EQ(match(theirs, R"(Model year: (\d+))"), e.modelYear ? std::to_string(*e.modelYear) : "");
        EXPECT_EQ(match(theirs, R"(Source physical address: ([0-9.]+))"),
                  e.physicalAddress ? host::physicalAddressText(*e.physicalAddress) : "");
        ASSERT_TRUE(e.preferredMode);
        EXPECT_EQ(match(theirs, R"(DTD 1:\s+(\d+x\d+))"),
                  std::to_string(e.preferredMode->width) + "x" + std::to_string(e.preferredMode->height));
        const std::string hz = match(theirs, R"(DTD 1:\s+\d+x\d+\s+([0-9.]+) Hz)");
        // std::stod throws on an empty string, so a missing rate has to end the test here.
        ASSERT_FALSE(hz.empty());
        EXPECT_NEAR(1.0 / e.preferredMode->framePeriod, std::stod(hz), 1e-6);
    }
}

}  // namespace
