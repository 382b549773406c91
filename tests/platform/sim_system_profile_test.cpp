// The system services' profile members: the one-line errors of bad shapes and
// what a good member becomes.
#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/profile.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Each error is one line: the file name, a JSON pointer to the bad value, then the problem. In a
// pointer a slash inside a key is written ~1, so the key "/var/root/" appears as ~1var~1root~1.
TEST(SystemProfileMembers, BadShapesNameTheProblemAndWhere) {
    // One malformed profile and the complete error expected from it.
    struct Case {
        const char* text;
        const char* error;
    };
    // Some cases sit just past a limit. 4294967296 is 2 to the power 32, too big for 32 bits. Kind
    // numbers take no sign and no leading zero, so "01" can't stand beside "1" for the same kind.
    // Paths are compared without a trailing slash, and the later of two equal ones is blamed.
    // fails is a list of names that are lists themselves, so a bare [1, 21] already fails at
    // element 0.
    const Case cases[] = {
        {R"({"accessibility": {"voiceover": 1}})", R"(p.json: /accessibility/voiceover: unknown member "voiceover")"},
        {R"({"accessibility": {"voiceOver": true}})",
         "p.json: /accessibility/voiceOver: expected an integer, found a boolean"},
        {R"({"accessibility": {"voiceOver": 4294967296}})",
         "p.json: /accessibility/voiceOver: does not fit in a 32-bit integer"},
        {R"({"persistentIds": {"media": "x"}})",
         R"(p.json: /persistentIds/media: "media" is not a kind number ("0", "1", ...))"},
        {R"({"persistentIds": {"01": "x"}})",
         R"(p.json: /persistentIds/01: "01" is not a kind number ("0", "1", ...))"},
        {R"({"persistentIds": {"-1": "x"}})",
         R"(p.json: /persistentIds/-1: "-1" is not a kind number ("0", "1", ...))"},
        {R"({"persistentIds": {"0": 7}})", "p.json: /persistentIds/0: expected a string, found an integer"},
        {R"({"deviceInfo": {"systemVersion": 17}})",
         "p.json: /deviceInfo/systemVersion: expected a string, found an integer"},
        {R"({"deviceInfo": {"osVersion": "17"}})", R"(p.json: /deviceInfo/osVersion: unknown member "osVersion")"},
        {R"({"installedVersion": {"ProductVersion": 17.2}})",
         "p.json: /installedVersion/ProductVersion: expected a string, found a number"},
        {R"({"bundle": ["PVBundleVersion"]})", "p.json: /bundle: expected an object, found an array"},
        {R"({"userLog": {"restoreDate": "last week"}})",
         R"(p.json: /userLog/restoreDate: "last week" is not an ISO-8601 date (2026-12-20T12:00:00Z))"},
        {R"({"userLog": {"eraseDate": "2026-01-01T00:00:00Z"}})",
         R"(p.json: /userLog/eraseDate: unknown member "eraseDate")"},
        {R"({"fileAttributes": {"var/root": {}}})",
         R"(p.json: /fileAttributes/var~1root: "var/root" is not an absolute path)"},
        {R"({"fileAttributes": {"/var/root": {}, "/var/root/": {}}})",
         "p.json: /fileAttributes/~1var~1root~1: names the same item as an earlier path"},
        {R"({"fileAttributes": {"/var/root/": {"creationDate": 5}}})",
         "p.json: /fileAttributes/~1var~1root~1/creationDate: expected ISO-8601 date text, found an integer"},
        {R"({"systemInformation": {"fails": [1, 21]}})",
         "p.json: /systemInformation/fails/0: expected an array, found an integer"},
        {R"({"systemInformation": {"fails": [[]]}})",
         "p.json: /systemInformation/fails/0: expected a name of one or more integers ([1, 21])"},
        {R"({"systemInformation": {"fails": [[1, "21"]]}})",
         "p.json: /systemInformation/fails/0/1: expected an integer, found a string"},
        {R"({"clock": {"now": false}})", "p.json: /clock/now: expected ISO-8601 date text, found a boolean"},
    };
    for (const Case& c : cases) {
        const sim::ProfileResult result = sim::loadProfileText(c.text, "p.json", nullptr);
        EXPECT_FALSE(result.ok()) << c.text;
        // The whole text is compared, so changing a message or a pointer means changing its row
        // here.
        EXPECT_EQ(loadError(result), c.error) << c.text;
    }
}

// Loads one profile that fills many members at once, then reads each value back through the
// platform accessors. The device has to be installed before that, because the accessors answer
// from the installed platform.
TEST(SystemProfileMembers, AGoodProfileReachesTheServices) {
    const auto device = loadProfileOrFail(R"({
        "clock": {"now": null, "boot": "2026-12-19T08:00:00Z", "timeZone": "UTC"},
        "accessibility": {"voiceOver": 3},
        "persistentIds": {"0": "Q", "1": "M"},
        "deviceInfo": {"systemVersion": "17.2"},
        "installedVersion": {"ProductVersion": "17.2"},
        "bundle": {"PVBundleVersion": "412.7.3", "Other": {"$i32": 5}},
        "userLog": {"restoreDate": "2025-11-02T17:20:41Z"},
        "fileAttributes": {"/var/root/": {"creationDate": {"$date": "2025-11-02T17:31:05Z"}}, "/tmp": {}},
        "systemInformation": {"fails": []}
    })");
    ASSERT_NE(device, nullptr);
    device->install();
    // A null "now" means a clock that can't tell the date, even though a boot time is given.
    EXPECT_FALSE(platform::clock().currentDate().has_value());
    EXPECT_EQ(platform::accessibility().voiceOverState(), 3);
    // The key "1" in the profile becomes the kind number 1 in the call.
    EXPECT_EQ(platform::persistentIdentifiers().copyIdentifier(1), pv::String("M"));
    EXPECT_EQ(platform::deviceInformation().copyOperatingSystemVersion(), pv::String("17.2"));
    EXPECT_EQ(platform::installedVersion().copyVersionRecord().get("ProductVersion"), pv::String("17.2"));
    // The "$i32" wrapper is resolved while loading: the result is a 32-bit number, not a
    // dictionary with one key.
    EXPECT_EQ(platform::bundleInformation().copyInfoValue("Other"), pv::I32(5));
    const auto record = platform::generalLogCollector().latestUserLog();
    ASSERT_TRUE(record.has_value());
    // Seconds since the Unix epoch: 20394 days of 86400 seconds plus 62441 seconds into the day
    // give 1762104041.
    EXPECT_EQ(record->restoreDate, 1762104041.0);
    // A date left out of the log record stays unset and doesn't make the record itself missing.
    EXPECT_FALSE(record->updateDate.has_value());
    // The profile names this path with a trailing slash and the lookup leaves it out; both reach
    // the same attributes. The time is 624 seconds after the restore date.
    EXPECT_EQ(platform::fileAttributes().creationDate("/var/root"), 1762104665.0);
    // A path listed with an empty object has no creation date, and that is reported as no value
    // rather than as zero.
    EXPECT_FALSE(platform::fileAttributes().creationDate("/tmp").has_value());
    std::uint8_t buffer[16] = {};
    std::size_t length = 0;
    const int name[] = {1, 21};
    // The profile's list of failing names is empty, so reading this one succeeds.
    EXPECT_TRUE(platform::systemInformation().read(name, buffer, length));
    // --now gives the clock its date back.
    device->setNow(5);
    // Setting the time on the device overrides the null from the profile, and the installed clock
    // shows it at once without a new install.
    EXPECT_EQ(platform::clock().currentDate(), 5.0);
    expectNoLeftoverHandles(*device);
}

}  // namespace
