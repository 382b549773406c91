// The simulated device's own services: answers, preferences, logs, clock,
// host and state directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log_format.hpp"
#include "platform/sim/private_directory.hpp"
#include "platform/machine_clock.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the simulated device through the platform interfaces and checks both what the calls return
// and what lands in the state directory. Tests on the shared fixture reach the device through the
// platform accessors, while those about lifetime or shared storage build their own devices and
// choose when they die. Preferences are the part with state on disk: a domain is one JSON file
// under "preferences", so many checks pair a returned value with a directory listing. Listings are
// sorted because directory order is unspecified, and a directory that cannot be opened gives an
// empty list.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SimTest, AnswersByKind) {
    device.setAnswer("flag", pv::Bool(true));
    device.setAnswer("falseFlag", pv::Bool(false));
    device.setAnswer("one", pv::I32(1));
    // The largest unsigned value comes back as -1 below: the 64 bits are kept and reread as
    // signed, not clamped or replaced by the fallback.
    device.setAnswer("big", pv::U64(0xffffffffffffffffull));
    device.setAnswer("fraction", pv::F64(2.5));
    device.setAnswer("text", pv::String("7"));
    struct Case {
        const char* key;
        bool asBool;
        std::int64_t asInt;
    };
    // No conversion between kinds is expected: the integer 1 is not true, the flags are not 0 or
    // 1, 2.5 is not cut to 2 and the text "7" is not parsed.
    const Case cases[] = {
        {"flag", true, 99},      {"falseFlag", false, 99}, {"one", false, 1},      {"big", false, -1},
        {"fraction", false, 99}, {"text", false, 99},      {"missing", false, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::answers().boolAnswer(c.key), c.asBool) << c.key;
        // 99 equals none of the stored values, so getting it proves that the fallback was used.
        EXPECT_EQ(platform::answers().int64Answer(c.key, 99), c.asInt) << c.key;
    }
    EXPECT_TRUE(platform::answers().copyAnswer("missing").isNone());
    // Storing an empty value removes the answer, so "one" now looks the same as a key that was
    // never set.
    device.setAnswer("one", {});
    EXPECT_TRUE(platform::answers().copyAnswer("one").isNone());
}

TEST_F(SimTest, ACopiedAnswerBelongsToTheCaller) {
    device.setAnswer("DiskUsage", pv::Dictionary({{"totalDiskCapacity", pv::I64(64)}}));
    // The change goes to the temporary copy. If copyAnswer shared storage with the device, the
    // next read would give 0 instead of 64.
    platform::answers().copyAnswer("DiskUsage").set("totalDiskCapacity", pv::I64(0));
    EXPECT_EQ(platform::answers().copyAnswer("DiskUsage").get("totalDiskCapacity"), pv::I64(64));
}

TEST(SimPreferences, StoredValuesOutliveTheDeviceAndLeaveNoTemporaryFile) {
    sim::PrivateDirectory state = sim::PrivateDirectory::create("prefs-test");
    const pv::Value when = pv::Date(1797768000.0);
    {
        // The inner scope ends this device before the second one is built, so what the second
        // reads must have come from the files.
        sim::Device first({.stateDir = state.path()});
        auto& prefs = *first.platform()->preferences;
        EXPECT_TRUE(prefs.setValue("MediaIDsExpirationDate", when, "com.zorva.Diagnostics"));
        EXPECT_TRUE(prefs.setValue("count", pv::U16(7), "com.zorva.Diagnostics"));
        EXPECT_TRUE(prefs.setValue("gone", pv::Bool(true), "com.zorva.Diagnostics"));
        // An empty value deletes the key. The deletion has to reach the disk too, or "gone" would
        // come back as true in the second device.
        EXPECT_TRUE(prefs.setValue("gone", {}, "com.zorva.Diagnostics"));
        // No synchronize: a store is on disk as soon as setValue returns.
    }
    sim::Device second({.stateDir = state.path()});
    auto& prefs = *second.platform()->preferences;
    EXPECT_EQ(prefs.copyValue("MediaIDsExpirationDate", "com.zorva.Diagnostics"), when);
    EXPECT_EQ(prefs.copyValue("count", "com.zorva.Diagnostics"), pv::U16(7));
    EXPECT_TRUE(prefs.copyValue("gone", "com.zorva.Diagnostics").isNone());
    EXPECT_TRUE(prefs.synchronize("com.zorva.Diagnostics"));

    const fs::path dir = fs::path(state.path()) / "preferences";
    // Comparing the whole listing, not just looking for the file, is what shows that no temporary
    // file stayed behind after four stores.
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"com.zorva.Diagnostics.json"});
    std::ifstream file(dir / "com.zorva.Diagnostics.json");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Typed JSON, so the number keeps its type across processes.
    EXPECT_NE(text.find(R"("$u16")"), std::string::npos) << text;
}

TEST(SimPreferences, TwoDevicesOnOneStateDirectoryDoNotUndoEachOther) {
    sim::PrivateDirectory state = sim::PrivateDirectory::create("prefs-test");
    sim::Device a({.stateDir = state.path()});
    sim::Device b({.stateDir = state.path()});
    // This read gives b a chance to remember the domain as empty before a writes to it. If b later
    // wrote from that old view, storing "y" would wipe out "x".
    EXPECT_TRUE(b.platform()->preferences->copyValue("x", "d").isNone());
    EXPECT_TRUE(a.platform()->preferences->setValue("x", pv::I32(1), "d"));
    EXPECT_TRUE(b.platform()->preferences->setValue("y", pv::I32(2), "d"));
    EXPECT_EQ(a.platform()->preferences->copyValue("x", "d"), pv::I32(1));
    // Device a stored before b did, so it finds "y" only if it looks at the file again instead of
    // trusting what it last wrote.
    EXPECT_EQ(a.platform()->preferences->copyValue("y", "d"), pv::I32(2));
}

TEST_F(SimTest, InitialPreferencesLieUnderStoredOnes) {
    device.setInitialPreference("com.zorva.demo-settings", "StoreDemoMode", pv::Bool(false));
    auto& prefs = platform::preferences();
    EXPECT_EQ(prefs.copyValue("StoreDemoMode", "com.zorva.demo-settings"), pv::Bool(false));
    EXPECT_TRUE(prefs.setValue("StoreDemoMode", pv::Bool(true), "com.zorva.demo-settings"));
    EXPECT_EQ(prefs.copyValue("StoreDemoMode", "com.zorva.demo-settings"), pv::Bool(true));
    // Removing the stored value uncovers the initial one: the reads go false, then true while the
    // store is in place, then false again. A removal therefore does not leave the key empty here.
    EXPECT_TRUE(prefs.setValue("StoreDemoMode", {}, "com.zorva.demo-settings"));
    EXPECT_EQ(prefs.copyValue("StoreDemoMode", "com.zorva.demo-settings"), pv::Bool(false));
    EXPECT_TRUE(prefs.copyValue("StoreDemoMode", "com.zorva.other").isNone());
    EXPECT_EQ(prefs.currentApplicationDomain(), "diagreporter");
}

// A domain name becomes a file name, so names that could lead out of the preferences directory or
// be cut short must fail in all three calls.
TEST_F(SimTest, DomainsThatAreNotPlainNamesAreRefused) {
    auto& prefs = platform::preferences();
    // The explicit length 5 keeps the zero byte and the "x" after it. Built from the bare literal,
    // the string would end at the zero and be the plain name "nul".
    for (const std::string& domain : {std::string(""), std::string("../outside"), std::string("a/b"),
                                      std::string("..x"), std::string("nul\0x", 5)}) {
        EXPECT_FALSE(prefs.setValue("k", pv::I32(1), domain)) << domain;
        EXPECT_TRUE(prefs.copyValue("k", domain).isNone()) << domain;
        EXPECT_FALSE(prefs.synchronize(domain)) << domain;
    }
    // This is where "../outside" would land if it were simply joined to the preferences directory.
    EXPECT_FALSE(fs::exists(fs::path(device.stateDir()) / "outside.json"));
    EXPECT_TRUE(filesIn(fs::path(device.stateDir()) / "preferences").empty());
}

TEST_F(SimTest, AnUnreadableDomainFileIsKeptAsideNotDestroyed) {
    const fs::path dir = fs::path(device.stateDir()) / "preferences";
    fs::create_directories(dir);
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the preferences look at it.
    std::ofstream(dir / "d.json") << "{ not json";
    auto& prefs = platform::preferences();
    EXPECT_TRUE(prefs.copyValue("k", "d").isNone());
    // A store must still work after the failed read. It starts a fresh d.json, while the
    // unreadable text survives under the ".corrupt" name.
    EXPECT_TRUE(prefs.setValue("k", pv::I32(1), "d"));
    EXPECT_EQ(prefs.copyValue("k", "d"), pv::I32(1));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"d.json", "d.json.corrupt"}));
}

TEST_F(SimTest, AValueTooDeepToReadBackIsRefusedNotStoredCut) {
    auto& prefs = platform::preferences();
    ASSERT_TRUE(prefs.setValue("k", pv::I32(1), "d"));
    // 510 arrays under the domain's dictionary and a number's typed wrapper
    // make 512 levels in the file, one more is past what it can be read with.
    const auto nested = [](int levels) {
        pv::Value v = pv::Array({pv::I32(1)});
        // Counting starts at 1 because the innermost array is already there: nested(1) is [1] and
        // nested(2) is [[1]].
        for (int i = 1; i < levels; ++i) v = pv::Array({v});
        return v;
    };
    EXPECT_TRUE(prefs.setValue("deep", nested(510), "d"));
    EXPECT_EQ(prefs.copyValue("deep", "d"), nested(510));
    EXPECT_FALSE(prefs.setValue("deeper", nested(511), "d"));
    // The domain shares one file, so writing the too deep value would have made "k" unreadable as
    // well. The refusal has to come before the file is replaced.
    EXPECT_EQ(prefs.copyValue("k", "d"), pv::I32(1));
    EXPECT_TRUE(prefs.copyValue("deeper", "d").isNone());
}

TEST_F(SimTest, PreferenceFaultsFailTheCallAndStoreNothing) {
    auto& prefs = platform::preferences();
    ASSERT_TRUE(prefs.setValue("k", pv::I32(1), "d"));
    device.faults().tracing = true;
    device.faults().calls = 0;
    // The call whose number since the last reset equals failAt fails. With calls at 0 and failAt
    // at 1 that is the very next call, and the read after it passes as number 2.
    device.faults().failAt = 1;
    EXPECT_FALSE(prefs.setValue("k", pv::I32(2), "d"));
    EXPECT_EQ(prefs.copyValue("k", "d"), pv::I32(1));
    // Resetting the counter arms the same fault again for the next call.
    device.faults().calls = 0;
    EXPECT_TRUE(prefs.copyValue("k", "d").isNone());
    device.faults().calls = 0;
    EXPECT_FALSE(prefs.synchronize("d"));
    // Zero turns the fault off, so this last read shows that the stored value outlived the three
    // failures.
    device.faults().failAt = 0;
    EXPECT_EQ(prefs.copyValue("k", "d"), pv::I32(1));
    // Failed calls are traced as well as successful ones. The first store is absent because it ran
    // before tracing was switched on.
    EXPECT_EQ(device.faults().trace, (std::vector<std::string>{"prefs.setValue", "prefs.copyValue", "prefs.copyValue",
                                                               "prefs.synchronize", "prefs.copyValue"}));
}

TEST_F(SimTest, LogLinesCarryTheirChannelCategoryAndLevel) {
    platform::diagLog(6, platform::DiagLevel::Error, "Failed to open connection (err = %d).", -536870212);
    platform::diagLog(0, platform::DiagLevel::Default, "Running [%@]", pv::String("ComponentStorage"));
    platform::sysLog(platform::SysLevel::Notice, "NANDInfo: %s", "gather");
    platform::consoleOut("Found %s\n", "ZorvaANS3NVMeController");
    platform::consoleErr("driver failed\n");
    EXPECT_LOG(device, "diag", 6, "error", "Failed to open connection (err = -536870212).");
    EXPECT_LOG(device, "diag", 0, "default", "Running [ComponentStorage]");
    // System log lines have no category of their own and are recorded with -1, which keeps them
    // apart from diagnostic category 0.
    EXPECT_LOG(device, "syslog", -1, "notice", "NANDInfo: gather");
    EXPECT_EQ(device.logs().joined("stdout"), "Found ZorvaANS3NVMeController\n");
    EXPECT_EQ(device.logs().joined("stderr"), "driver failed\n");
    // Console output counts here too: two diagnostic lines, one system log line and one for each
    // console stream make five.
    EXPECT_EQ(device.logs().lines().size(), 5u);
}

TEST_F(SimTest, ClockPartsAreFixedOnlyWhenSet) {
    auto& clock = platform::clock();
    const double before = platform::machineNow();
    const double now = clock.now();
    // The two machine readings enclose the device's reading, which tests an unset clock without
    // assuming how long the calls take.
    EXPECT_GE(now, before);
    EXPECT_LE(now, platform::machineNow());
    EXPECT_GT(clock.bootTime(), 0.0);
    EXPECT_LE(clock.bootTime(), now);
    EXPECT_FALSE(clock.timeZone().empty());

    // Fixing the current time must leave the other parts alone, so each part is set and checked
    // separately.
    device.setNow(1797768000.0);
    EXPECT_EQ(clock.now(), 1797768000.0);
    EXPECT_NE(clock.bootTime(), 0.0);  // still the machine's
    device.setBootTime(1797667200.0);
    device.setTimeZone("Europe/Berlin");
    EXPECT_EQ(clock.bootTime(), 1797667200.0);
    EXPECT_EQ(clock.timeZone(), "Europe/Berlin");
}

// A leading colon and the path up to the zoneinfo directory are dropped, leaving the zone name. A
// path outside such a directory gives an empty name rather than a guess.
TEST(MachineClock, ZoneComesFromTZ) {
    EXPECT_EQ(platform::zoneNameFromTZ(":/usr/share/zoneinfo/America/Denver"), "America/Denver");
    EXPECT_EQ(platform::zoneNameFromTZ("Pacific/Auckland"), "Pacific/Auckland");
    EXPECT_EQ(platform::zoneNameFromTZ(":Europe/Berlin"), "Europe/Berlin");
    EXPECT_EQ(platform::zoneNameFromTZ("/tmp/not-a-zone"), "");
    EXPECT_EQ(platform::zoneNameFromTZ(""), "");
    EXPECT_FALSE(platform::machineTimeZone().empty());
}

TEST(SimDevice, PrivateStateDirectoryGoesWithTheDevice) {
    std::string state, tmp;
    {
        sim::Device device;
        // The path is copied out so that it can still be checked once the device is gone.
        state = device.stateDir();
        ASSERT_FALSE(state.empty());
        EXPECT_TRUE(fs::is_directory(state));
        tmp = device.platform()->host->temporaryDirectory();
        EXPECT_EQ(tmp, state + "/tmp");
        EXPECT_TRUE(fs::is_directory(tmp));
        // The mask keeps the nine read, write and execute bits and ignores set-id and sticky bits,
        // which a parent directory may pass on. The owner has full access and others have none.
        EXPECT_EQ(fs::status(tmp).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists(state));
}

TEST(SimDevice, AGivenStateDirectoryIsKeptAndADeviceGoingAwayIsNoLongerCurrent) {
    sim::PrivateDirectory state = sim::PrivateDirectory::create("state-test");
    // Neither level of this path exists yet, so the device has to create the parents as well.
    const std::string given = state.path() + "/nested/state";
    {
        sim::Device device({.stateDir = given, .tmpDir = state.path() + "/host-tmp"});
        device.install();
        EXPECT_EQ(platform::current(), device.platform());
        EXPECT_EQ(platform::host().temporaryDirectory(), state.path() + "/host-tmp");
        EXPECT_TRUE(platform::preferences().setValue("k", pv::I32(1), "d"));
    }
    // The device withdraws itself when destroyed. Otherwise the current platform would be a
    // dangling pointer for whatever runs next.
    EXPECT_EQ(platform::current(), nullptr);
    EXPECT_TRUE(fs::exists(given + "/preferences/d.json"));
}

TEST(SimDevice, MembersAndKernelSettingsAreKeptByName) {
    sim::Device device;
    device.setMember("hid", pv::Dictionary({{"temperatureSensors", pv::Array()}}));
    device.setKernelSetting("kern.bootsessionuuid", pv::String("7F1C"));
    EXPECT_TRUE(device.member("hid").get("temperatureSensors").isArray());
    EXPECT_EQ(device.kernelSetting("kern.bootsessionuuid"), pv::String("7F1C"));
    // As with answers, an empty value removes the member, and a name that was never set reads the
    // same way.
    device.setMember("hid", {});
    EXPECT_TRUE(device.member("hid").isNone());
    EXPECT_TRUE(device.kernelSetting("kern.nosuchsetting").isNone());
}

}  // namespace
