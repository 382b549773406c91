// Firmware image counters: each read opens and closes its own connection, and
// every failure is a system log line and a 0.
#include <string>

#include "controller_fixture.hpp"
#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/ean_keys.hpp"

namespace {

using namespace nandinfo;
using controller_test::ControllerTest;

using EAN = ControllerTest;

TEST_F(EAN, NoServiceLogsBothLinesWithTheCodeInDecimalAndCharacters) {
    EXPECT_EQ(GetEANUpdateCount(fourCharCode("LPEM")), 0u);
    EXPECT_EQ(GetEANImageSize(fourCharCode("dBIC")), 0u);
    // A failed read leaves two lines, the connection step's first and the calling reader's second.
    // Comparing the whole list also proves their order and that nothing else was logged. The
    // decimal number is the four characters packed high byte first: "LPEM" is 0x4C50454D, which is
    // 1280329037.
    const std::vector<std::string> expected = {
        "getEANConnection: Couldn't find ZorvaNVMeEAN object\n",
        "GetEANUpdateCount: Unable to get EAN Io service connection for key (1280329037): LPEM\n",
        "getEANConnection: Couldn't find ZorvaNVMeEAN object\n",
        "GetEANImageSize: Unable to get EAN Io service connection for key (1682065731): dBIC\n",
    };
    std::vector<std::string> lines;
    for (const sim::LogLine& line : device.logs().lines()) {
        EXPECT_EQ(line.channel, "syslog");
        EXPECT_EQ(line.level, "notice");
        EXPECT_EQ(line.kind, platform::LineKind::fault) << line.text;  // what the log sink warns of
        lines.push_back(line.text);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_STREQ(GetAPIErrorMessage(), "NA");  // never recorded as the library's error
}

TEST_F(EAN, RefusedOpenIsLoggedAndReleasesTheService) {
    // With no driver behind it the entry is found but cannot be opened, so the first line reports
    // the open status instead of a missing object.
    addEntry("ean", "ZorvaNVMeEAN", nullptr);
    EXPECT_EQ(GetEANImageSize(fourCharCode("dLTH")), 0u);
    EXPECT_LOG(device, "syslog", -1, "notice",
               "getEANConnection: IOServiceOpen on ZorvaNVMeEAN failed kernResult:e00002c7\n");
    EXPECT_LOG(device, "syslog", -1, "notice",
               "GetEANImageSize: Unable to get EAN Io service connection for key (1682723912): dLTH\n");
}

TEST_F(EAN, RejectedCallLogsTheStatusInLowerCaseHex) {
    auto driver = addEan();
    // The driver does hold 4096 for this code, so the 0 returned below can come only from the
    // injected status.
    driver->setImageSize(fourCharCode("dBIC"), 4096);
    driver->addFault({3, std::nullopt, static_cast<platform::Status>(0xE00002C2u)});
    EXPECT_EQ(GetEANImageSize(fourCharCode("dBIC")), 0u);
    EXPECT_EQ(GetEANUpdateCount(fourCharCode("ifw1")), 0u);  // unknown to the driver
    EXPECT_LOG(device, "syslog", -1, "notice",
               "GetImageSize: IOConnectCallMethod failed (key (1682065731): dBIC) kernResult:e00002c2\n");
    EXPECT_LOG(device, "syslog", -1, "notice",
               "GetUpdateCount: IOConnectCallMethod failed (key (1768322865): ifw1) kernResult:e00002f0\n");
    // Both reads failed after their connection was open, and each still closed it.
    EXPECT_EQ(driver->opens(), 2u);
    EXPECT_EQ(driver->closes(), 2u);
}

TEST_F(EAN, EveryCounterOfTheTableIsOneOpenOneCallOneClose) {
    auto driver = addEan();
    std::uint64_t n = 1;
    // Each row gets a value of its own: the two image sizes 1000 and 2000, then the update counts
    // 3 to 9. A row that used the wrong reader or code would return another row's number. "dBIC",
    // for one, is 1000 as a size and 4 as a count.
    for (const EANCounterKey& row : kEANCounterKeys) {
        if (row.read == GetEANImageSize)
            driver->setImageSize(row.imageCode, n++ * 1000);
        else
            driver->setUpdateCount(row.imageCode, n++);
    }
    std::vector<std::uint64_t> results;
    for (const EANCounterKey& row : kEANCounterKeys) results.push_back(row.read(row.imageCode));

    EXPECT_EQ(results, (std::vector<std::uint64_t>{1000, 2000, 3, 4, 5, 6, 7, 8, 9}));
    // Nine rows make nine opens: a connection is not kept for the next read, even when the code is
    // the same.
    EXPECT_EQ(driver->opens(), 9u);
    EXPECT_EQ(driver->closes(), 9u);
    EXPECT_EQ(driver->methodCalls(), 9u);
    EXPECT_TRUE(device.logs().lines().empty()) << describeLogs(device.logs());
}

TEST(EANCounterKeys, TableOrderCodesAndKeys) {
    struct Expected {
        bool imageSize;
        std::uint32_t code;
        const char* key;
    };
    // The codes are spelled out in hex rather than built with fourCharCode, so a mistake in that
    // helper cannot hide one in the table.
    const Expected expected[] = {
        {true, 0x64424943, "EAN_imageSize_BIC"},           {true, 0x644C5448, "EAN_imageSize_LTH"},
        {false, 0x69667731, "EAN_updateCount_FW"},         {false, 0x64424943, "EAN_updateCount_BIC"},
        {false, 0x644C5448, "EAN_updateCount_LTH"},        {false, 0x64436667, "EAN_updateCount_dConfig"},
        {false, 0x66436667, "EAN_updateCount_fConfig"},    {false, 0x6E656677, "EAN_updateCount_NonEssentialFW"},
        {false, 0x4C50454D, "EAN_updateCount_LowPowerEM"},
    };
    // The sizes must match before the loop, which indexes both tables with one counter; a shorter
    // table would be read past its end and an extra row would go unchecked.
    ASSERT_EQ(kEANCounterKeys.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(kEANCounterKeys[i].read, expected[i].imageSize ? GetEANImageSize : GetEANUpdateCount);
        EXPECT_EQ(kEANCounterKeys[i].imageCode, expected[i].code);
        EXPECT_STREQ(kEANCounterKeys[i].key, expected[i].key);
    }
}

}  // namespace
