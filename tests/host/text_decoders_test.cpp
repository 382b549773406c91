/*
 * Checks how host text becomes values, by feeding literal strings to the os-release parser, the
 * sensor key rules and the number parsers, including input that must yield nothing.
 */
#include <gtest/gtest.h>

#include "platform/host/os_release.hpp"
#include "platform/host/sensor_keys.hpp"
#include "platform/host/text_values.hpp"

namespace {

TEST(OsRelease, QuotesEscapesAndJunk) {
    // Five lines yield a field. The comment, the line without an equals sign, the lowercase name,
    // the quote that never closes and the blank line are dropped without disturbing their
    // neighbours.
    const auto fields = host::parseOsRelease(
        "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"
        "PRETTY_NAME='Debian 12'\nESCAPED=\"say \\\"hi\\\"\"\nbroken line\nlower=x\nOPEN=\"never closed\n  \n");
    EXPECT_EQ(fields.at("NAME"), "Debian GNU/Linux");
    EXPECT_EQ(fields.at("VERSION_ID"), "12");
    EXPECT_EQ(fields.at("ID"), "debian");
    EXPECT_EQ(fields.at("PRETTY_NAME"), "Debian 12");
    EXPECT_EQ(fields.at("ESCAPED"), "say \"hi\"");
    EXPECT_EQ(fields.count("lower"), 0u);
    EXPECT_EQ(fields.count("OPEN"), 0u);
    EXPECT_EQ(fields.size(), 5u);
}

TEST(SensorKeys, NamingRule) {
    struct Case {
        const char* chip;
        const char* label;
        const char* key;
    };
    for (const Case& c :
         {Case{"x86_pkg_temp", "", "TCPU"}, Case{"coretemp", "Package id 0", "TCPU"}, Case{"k10temp", "Tctl", "TCPU"},
          Case{"cpu-thermal", "", "TCPU"}, Case{"cpu_thermal", "", "TCPU"}, Case{"soc_thermal", "", "TSOC"},
          Case{"nvme", "Composite", "TNND"}, Case{"nvme", "", "TNND"}, Case{"amdgpu", "edge", "TGPU"},
          Case{"nvme", "Sensor 1", ""}, Case{"coretemp", "Core 0", ""}, Case{"acpitz", "", ""}}) {
        EXPECT_EQ(host::namedSensorKey(c.chip, c.label), c.key) << c.chip << "/" << c.label;
    }
    host::SensorKeys keys;
    EXPECT_EQ(keys.next("x86_pkg_temp", ""), "TCPU");
    EXPECT_EQ(keys.next("acpitz", ""), "TS00");
    EXPECT_EQ(keys.next("coretemp", "Package id 0"), "TS01");  // TCPU is taken
    // With TS00 and TS01 gone, these 98 calls bring the numbered keys to a hundred, so the call
    // after the loop has nothing left to hand out.
    for (int i = 2; i < 100; ++i) EXPECT_TRUE(keys.next("acpitz", ""));
    EXPECT_FALSE(keys.next("acpitz", ""));
    // The four ASCII bytes are packed with the first letter highest: T is 0x54, C 0x43, P 0x50, U
    // 0x55.
    EXPECT_EQ(host::locationOfKey("TCPU"), 0x54435055);
}

TEST(TextValues, Numbers) {
    EXPECT_EQ(host::parseInteger("45000\n"), 45000);
    EXPECT_EQ(host::parseInteger("-5000"), -5000);
    EXPECT_EQ(host::parseUnsigned("0x0B"), 11u);
    EXPECT_FALSE(host::parseInteger("45.5"));
    EXPECT_FALSE(host::parseInteger(""));
    EXPECT_FALSE(host::parseInteger("abc"));
    EXPECT_FALSE(host::parseUnsigned("-1"));
    EXPECT_FALSE(host::parseUnsigned("99999999999999999999999"));
}

}  // namespace
