// Device profiles: what a good profile becomes, and the one-line error, with
// its JSON Pointer, that every kind of bad profile gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/buffer.hpp"
#include "platform/sim/private_directory.hpp"
#include "platform/sim/profile.hpp"
#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_files.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

std::string loadError(std::string_view text) {
    sim::ProfileResult result = sim::loadProfileText(text, "p.json", nullptr);
    EXPECT_FALSE(result.ok()) << "profile was accepted: " << text;
    return ::loadError(result);
}

// One refused profile: its JSON text and the whole message expected for it, file name and pointer
// included.
struct BadProfile {
    const char* text;
    const char* error;
};

TEST(SimProfile, BadProfilesNameTheProblemAndWhereInOneLine) {
    // Array positions in a pointer count from zero, so the second registry entry is /registry/1.
    // An unknown or wrongly typed member is reported at its own place, a missing one at the object
    // that lacks it: a first entry without an id gives /registry/0, not /registry/0/id. A slash
    // inside a member name is written ~1, which turns ../escape into /preferences/..~1escape.
    // Entries are taken in order, so a parent listed after its child counts as unknown.
    const BadProfile cases[] = {
        {R"([])", "p.json: /: expected an object, found an array"},
        {R"({"nmae": "x"})", R"(p.json: /nmae: unknown member "nmae")"},
        {R"({"clock": {"now": "2026-12-20T12:00:00Z", "zone": "UTC"}})",
         R"(p.json: /clock/zone: unknown member "zone")"},
        {R"({"registry": [{"id": "a"}, {"id": "b", "drvier": {}}]})",
         R"(p.json: /registry/1/drvier: unknown member "drvier")"},
        {R"({"hid": {"temperatureSensors": [{"locationID": 1, "celcius": 4}]}})",
         R"(p.json: /hid/temperatureSensors/0/celcius: unknown member "celcius")"},
        {R"({"answers": {"DiskUsage": {"free": 1}}})", R"(p.json: /answers/DiskUsage/free: unknown member "free")"},
        {R"({"name": 5})", "p.json: /name: expected a string, found an integer"},
        {R"({"clock": {"now": "yesterday"}})",
         R"(p.json: /clock/now: "yesterday" is not an ISO-8601 date (2026-12-20T12:00:00Z))"},
        {R"({"clock": {"boot": true}})", "p.json: /clock/boot: expected ISO-8601 date text, found a boolean"},
        {R"({"kernel": []})", "p.json: /kernel: expected an object, found an array"},
        {R"({"answers": {"DiskUsage": {"totalDiskCapacity": 1.5}}})",
         "p.json: /answers/DiskUsage/totalDiskCapacity: expected an integer, found a number"},
        {R"({"preferences": {"com.zorva.x": 1}})",
         "p.json: /preferences/com.zorva.x: expected an object, found an integer"},
        {R"({"preferences": {"../escape": {}}})",
         R"(p.json: /preferences/..~1escape: "../escape" is not a plain domain name (no '/', ".." or NUL))"},
        {R"({"registry": {}})", "p.json: /registry: expected an array, found an object"},
        {R"({"registry": [{"class": "X"}]})", R"(p.json: /registry/0: missing member "id")"},
        {R"({"registry": [{"id": "a"}, {"id": "a"}]})", R"(p.json: /registry/1/id: duplicate id "a")"},
        {R"({"registry": [{"id": "child", "parent": "root"}, {"id": "root"}]})",
         R"(p.json: /registry/0/parent: unknown parent "root" (a parent must come before its children))"},
        {R"({"registry": [{"id": "a", "planes": ["IOService", "PowerPlane"]}]})",
         R"(p.json: /registry/0/planes/1: unknown plane "PowerPlane" (expected "IOService" or "IODeviceTree"))"},
        {R"({"registry": [{"id": "a", "planes": []}]})",
         R"(p.json: /registry/0/planes: expected one or more of "IOService", "IODeviceTree")"},
        {R"({"registry": [{"id": "a", "properties": [1]}]})",
         "p.json: /registry/0/properties: expected an object, found an array"},
        {R"({"registry": [{"id": "a", "driver": {"kind": "warp-core"}}]})",
         R"(p.json: /registry/0/driver/kind: unknown driver kind "warp-core")"},
        {R"({"registry": [{"id": "a", "driver": {}}]})", R"(p.json: /registry/0/driver: missing member "kind")"},
        {R"({"activation": {"DeviceConfigurationFlags": 2, "error": "no"}})",
         R"(p.json: /activation: expected exactly one of "DeviceConfigurationFlags" or "error")"},
        {R"({"attestation": {"publicKey": "BAE="}})",
         R"(p.json: /attestation/publicKey: expected data ({"$data": BASE64}), found a string)"},
        {R"({"attestation": {"fails": "everything"}})",
         R"(p.json: /attestation/fails: expected "key", "publicKey" or "externalRepresentation")"},
        {R"({"stackSnapshot": {"status": "0xZZ"}})",
         R"(p.json: /stackSnapshot/status: "0xZZ" is not a 32-bit status in hexadecimal ("0xe00002c2"))"},
        {R"({"stackSnapshot": {"threads": [{"name": "VM_swapout", "bytesWritten": "lots"}]}})",
         "p.json: /stackSnapshot/threads/0/bytesWritten: expected an integer, found a string"},
        // A member close to the snapshot's name is not taken for it.
        {R"({"stackSnap": {"status": "0xe00002c2"}})", R"(p.json: /stackSnap: unknown member "stackSnap")"},
        {R"({"purgeable": {"result": null}})", R"(p.json: /purgeable: missing member "available")"},
        {R"({"analytics": {"available": true, "declined": [7]}})",
         "p.json: /analytics/declined/0: expected a string, found an integer"},
        {R"({"crashReporter": {"submissionAllowed": "yes"}})",
         "p.json: /crashReporter/submissionAllowed: expected a boolean, found a string"},
    };
    // The full text is compared, so any change of wording in a message has to be made here too.
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
    for (const BadProfile& c : cases) {
        EXPECT_EQ(loadError(c.text), c.error) << c.text;
    }
}

// A path is written out only for an error, from its steps.
TEST(ProfilePath, WritesTheJsonPointerOfItsSteps) {
    // The empty pointer stands for the whole document. Every path below is a named local, so each
    // one outlives the paths built from it.
    const sim::ProfilePath document("");
    const sim::ProfilePath registry = document / "registry";
    const sim::ProfilePath entry = registry / std::size_t{12};
    // JSON Pointer writes a tilde as ~0 and a slash as ~1, so a/b~c becomes a~1b~0c. Escaping the
    // slash first and the tilde second would spoil the new ~1 into ~01.
    const sim::ProfilePath odd = entry / "a/b~c";
    // An empty member name is still a step: it adds a slash with nothing after it, which keeps it
    // apart from its parent.
    const sim::ProfilePath empty = odd / "";
    const std::string pointer = "/given/~1";
    // Text given as a starting pointer is already escaped, so its ~1 must come out unchanged. Only
    // the steps added after it are escaped.
    const sim::ProfilePath given(pointer);
    const sim::ProfilePath below = given / std::size_t{0};
    EXPECT_EQ(document.str(), "");
    EXPECT_EQ(registry.str(), "/registry");
    EXPECT_EQ(entry.str(), "/registry/12");
    EXPECT_EQ(odd.str(), "/registry/12/a~1b~0c");
    EXPECT_EQ(empty.str(), "/registry/12/a~1b~0c/");
    EXPECT_EQ(below.str(), "/given/~1/0");
    // The document's own pointer is empty, which would leave a message with no place in it, so
    // failAt shows a single slash instead.
    EXPECT_EQ(sim::failAt(document, "bad").message(), "/: bad");
}

TEST(SimProfile, JsonAndTypedValueErrorsKeepTheReadersPlace) {
    // The comma after "x" promises another member, but the closing brace on the third line comes
    // next, and that is where the reader stops. The column is left open, so only the line number
    // is fixed by this test.
    const std::string syntax = loadError("{\n  \"name\": \"x\",\n}");
    EXPECT_TRUE(syntax.starts_with("p.json: line 3, column ")) << syntax;
    // The profile text has line breaks of its own; none of them may get into the message.
    EXPECT_EQ(syntax.find('\n'), std::string::npos) << syntax;

    // 300 does not fit in eight unsigned bits, whose largest value is 255. The error comes from
    // reading the typed value, yet it still has to carry the pointer to the member.
    const std::string typed = loadError(R"({"answers": {"ChipID": {"$u8": 300}}})");
    EXPECT_TRUE(typed.starts_with("p.json: /answers/ChipID")) << typed;
    EXPECT_NE(typed.find("out of range"), std::string::npos) << typed;
}

TEST(SimProfile, MembersBecomeTheDevicesServices) {
    auto device = loadProfileOrFail(R"({
        "name": "Test box",
        "clock": {"now": "2026-12-20T12:00:00Z", "boot": {"$date": "2026-12-19T08:00:00Z"}, "timeZone": "Asia/Tokyo"},
        "kernel": {"kern.bootsessionuuid": "ABC"},
        "answers": {"UniqueChipID": {"$i64": 255}, "ProductVersion": "17.2"},
        "preferences": {"com.zorva.demo-settings": {"StoreDemoMode": {"$i32": 3}}},
        "registry": [
            {"id": "bridge", "class": "ZorvaNVMeBridge", "properties": {"Controller Characteristics": {"num-bus": {"$i32": 2}}}},
            {"id": "nand", "class": "ZorvaANS3NVMeController", "parent": "bridge", "properties": {"Serial Number": "C07X"}}
        ],
        "stackSnapshot": {"status": "0xe00002c2"},
        "analytics": {"available": false}
    })");
    // Stops the test here when loading failed, since everything below dereferences the device.
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, "Test box");
    auto p = device->platform();
    // The clock counts seconds since the Unix epoch. The two instants are 28 hours apart, and
    // 1797768000 - 1797667200 is 100800 seconds, which is 28 * 3600.
    EXPECT_EQ(p->clock->now(), 1797768000.0);
    // The boot time was written as a $date object and the current time as plain text; both forms
    // are accepted for a clock member.
    EXPECT_EQ(p->clock->bootTime(), 1797667200.0);
    EXPECT_EQ(p->clock->timeZone(), "Asia/Tokyo");
    EXPECT_EQ(device->kernelSetting("kern.bootsessionuuid"), pv::String("ABC"));
    EXPECT_EQ(p->answers->int64Answer("UniqueChipID", 0), 255);
    // The typed form keeps its width: {"$i32": 3} has to come back as a 32-bit 3.
    EXPECT_EQ(p->preferences->copyValue("StoreDemoMode", "com.zorva.demo-settings"), pv::I32(3));
    // Statuses are kept as the 32-bit code they spell, whichever way written.
    EXPECT_EQ(device->member("stackSnapshot").get("status"), pv::I32(static_cast<std::int32_t>(0xe00002c2u)));
    EXPECT_EQ(device->member("analytics").get("available"), pv::Bool(false));
    // A member the profile does not mention reads as no value, which differs from one that is
    // present and says it is unavailable, like analytics above.
    EXPECT_TRUE(device->member("purgeable").isNone());

    auto& registry = device->registry();
    // serviceMatching builds the matching description and getMatchingService turns it into a
    // handle, or 0 when nothing matches. The test owns that handle from here on.
    const platform::Handle nand = registry.getMatchingService(registry.serviceMatching("ZorvaANS3NVMeController"));
    ASSERT_NE(nand, 0u);
    EXPECT_EQ(registry.copyProperty(nand, "Serial Number"), pv::String("C07X"));
    // The property belongs to the bridge and not to nand, so it is found only if the search climbs
    // from nand to its parent in the IOService plane.
    EXPECT_EQ(registry.searchProperty(nand, "IOService", "Controller Characteristics", true).get("num-bus"),
              pv::I32(2));
    // The handle has to go back before the leftover check, which would otherwise count it.
    registry.release(nand);
    expectNoLeftoverHandles(*device);
}

TEST(SimProfile, DefaultDeviceLoadsAndAnswersEveryDeviceAnswerKey) {
    sim::ProfileResult result = sim::loadDefaultProfile();
    ASSERT_TRUE(result.ok()) << result.status().message();
    // The first star unwraps the result and the second the pointer it holds. The result stays in
    // scope to the end of the test, so the reference stays valid.
    sim::Device& device = **result;
    auto answers = device.platform()->answers;
    // Only the kind of each answer is checked, so the default profile may change its texts freely
    // but may not drop a key or turn one into a number.
    for (const char* key : {"ProductVersion", "BuildVersion", "ModelNumber", "RegulatoryModelNumber", "UniqueDeviceID",
                            "SerialNumber", "ProductType", "CPUArchitecture", "UserAssignedDeviceName", "DeviceColor",
                            "marketing-name", "DeviceName", "ReleaseType", "MLBSerialNumber", "WifiAddress",
                            "WirelessBoardSnum", "BluetoothAddress", "InverseDeviceID"}) {
        EXPECT_TRUE(answers->copyAnswer(key).isString()) << key;
    }
    EXPECT_TRUE(answers->copyAnswer("ChipID").isNumber());
    EXPECT_NE(answers->int64Answer("UniqueChipID", 0), 0);
    // The three sizes must nest: free data space within all data space, and that within the whole
    // disk. The amounts themselves are not fixed here.
    const pv::Value disk = answers->copyAnswer("DiskUsage");
    EXPECT_LE(disk.get("amountDataAvailable").asU64(), disk.get("totalDataAvailable").asU64());
    EXPECT_LE(disk.get("totalDataAvailable").asU64(), disk.get("totalDiskCapacity").asU64());
    EXPECT_EQ(answers->copyAnswer("QPgHA+ZG6CVKa2N9RNnoAE").get("zoomed").count(), 4u);
    EXPECT_EQ(device.platform()->clock->timeZone(), "Europe/Berlin");
    EXPECT_TRUE(device.kernelSetting("kern.bootsessionuuid").isString());
    // The setting has to be present and false. A missing key would give no value, which is not
    // equal to false.
    EXPECT_EQ(device.platform()->preferences->copyValue("StoreDemoMode", "com.zorva.demo-settings"), pv::Bool(false));
    EXPECT_TRUE(device.platform()->preferences->copyValue("SetupLastExit", "com.zorva.mirrowisp").isDate());

    // The device-tree node the Bluetooth reporter looks for, by its "name" in IOService.
    auto& registry = device.registry();
    platform::Handle it = 0;
    ASSERT_EQ(registry.createIterator("IOService", true, it), platform::kSuccess);
    bool bluetooth = false;
    // The length 10 covers the nine letters and the NUL that ends the stored name. Without it the
    // constructor would stop at the NUL and the comparison with the property's bytes would fail.
    const std::string expectedName("bluetooth\0", 10);
    // Each step hands out a new handle that must be released; 0 marks the end and stops the loop.
    while (platform::Handle entry = registry.iteratorNext(it)) {
        const auto bytes = registry.copyProperty(entry, "name").bytes();
        // Once found, the answer stays true. The loop still runs to the end, so the matching entry
        // reaches its release like the others.
        bluetooth = bluetooth || std::string(bytes.begin(), bytes.end()) == expectedName;
        registry.release(entry);
    }
    // The iterator is a handle too and is counted with the rest.
    registry.release(it);
    EXPECT_TRUE(bluetooth);
    expectNoLeftoverHandles(device);
}

TEST(SimProfile, ProfileFileErrorsNameTheFile) {
    sim::PrivateDirectory dir = sim::PrivateDirectory::create("profile-test");
    // Nothing is ever written under this name, and the directory is the test's own, so the file is
    // sure to be absent.
    const std::string missing = dir.path() + "/missing.json";
    const sim::ProfileResult unread = sim::loadProfileFile(missing);
    EXPECT_EQ(unread.reason(), diag::Reason::NotFound);
    // The leading colons pick the global function, because the one in this file takes profile text
    // and hides it.
    EXPECT_EQ(::loadError(unread), missing + ": cannot read the profile: No such file or directory");

    const std::string bad = dir.path() + "/bad.json";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the loader opens it.
    std::ofstream(bad) << R"({"registry": [{"id": 1}]})";
    const sim::ProfileResult refused = sim::loadProfileFile(bad);
    // The file was read and its JSON is well formed; the wrong type of the id is what makes this
    // bad input rather than a file that was not found.
    EXPECT_EQ(refused.reason(), diag::Reason::BadInput);
    EXPECT_EQ(::loadError(refused), bad + ": /registry/0/id: expected a string, found an integer");
}

// One buffer description with its outcome: the bytes when it is accepted, the message when it is
// refused.
struct BufferCase {
    const char* description;
    std::string_view bytes;  // expected when `error` is null
    // Only the part after the pointer the test passes in. A complaint about the description as a
    // whole therefore starts with the colon, one about a member with a slash and its name.
    const char* error;
};

TEST(SimBufferDescription, ReadsFilesAndHexAndRefusesTheRest) {
    sim::PrivateDirectory dir = sim::PrivateDirectory::create("buffer-test");
    // The explicit length keeps the zero byte and the 0xff after it; a plain literal would end
    // after two bytes. Binary mode stops the stream from translating any of them.
    std::ofstream(dir.path() + "/ftl.bin", std::ios::binary) << std::string("\x01\x02\x00\xff", 4);
    const sim::FileReader reader = sim::directoryFileReader(dir.path());
    // Just a label for the messages: no profile is loaded here, so the registry entry it points to
    // need not exist.
    const std::string at = "/registry/0/driver/tunnel/13";
    constexpr std::string_view kBytes("\x01\x02\x00\xff", 4);
    // Spaces and line breaks between hex digits are skipped and either case is accepted, so the
    // second case gives the same four bytes as the file. Empty hex is a valid, empty buffer.
    // Offsets of bad digits count from zero, which puts the g of 0g at 1.
    const BufferCase cases[] = {
        {R"({"file": "ftl.bin"})", kBytes, nullptr},
        {R"({"hex": "01 02\n00 FF"})", kBytes, nullptr},
        {R"({"hex": ""})", "", nullptr},
        {R"({"file": "msp0.bin"})", {}, R"(/file: cannot read "msp0.bin": No such file or directory)"},
        {R"({"file": "../ftl.bin"})",
         {},
         R"(/file: refusing "../ftl.bin": a buffer file must be a relative path inside the profile's folder)"},
        {R"({"file": "/etc/passwd"})",
         {},
         R"(/file: refusing "/etc/passwd": a buffer file must be a relative path inside the profile's folder)"},
        {R"({"hex": "012"})", {}, "/hex: odd number of hex digits"},
        {R"({"hex": "0g"})", {}, "/hex: bad hex digit at offset 1"},
        {R"({"generate": "nothing-by-this-name"})",
         {},
         R"(/generate: unknown buffer generator "nothing-by-this-name")"},
        {R"({"file": "ftl.bin", "hex": "00"})", {}, R"(: expected exactly one of "file", "hex" or "generate")"},
        {R"({"hex": "00", "size": 4})", {}, R"(/size: unknown member "size")"},
        {R"("ftl.bin")",
         {},
         R"(: expected a buffer ({"file": PATH}, {"hex": DIGITS} or {"generate": NAME, ...}), found a string)"},
    };
    for (const BufferCase& c : cases) {
        const diag::Result<pv::Value> description = pv::fromJson(c.description);
        // A case whose own JSON is broken stops the test, so it cannot pass for a refused
        // description.
        ASSERT_TRUE(description.ok()) << description.status().message();
        const diag::Result<std::string> bytes = sim::readBufferDescription(description.value(), at, reader);
        if (c.error == nullptr) {
            // ASSERT is needed because the next line dereferences the result.
            ASSERT_TRUE(bytes) << c.description << ": " << bytes.status().message();
            EXPECT_EQ(*bytes, c.bytes) << c.description;
        } else {
            EXPECT_FALSE(bytes) << c.description;
            EXPECT_EQ(bytes.status().message(), at + c.error) << c.description;
        }
    }
}

TEST(SimBufferDescription, LinksCannotLeadOutOfTheProfilesFolder) {
    sim::PrivateDirectory outside = sim::PrivateDirectory::create("buffer-outside");
    sim::PrivateDirectory dir = sim::PrivateDirectory::create("buffer-test");
    std::ofstream(outside.path() + "/secret.bin") << "secret";
    // The link has a plain relative name inside the folder, so the name alone gives no reason to
    // refuse it. Its target exists, so the failure cannot come from a missing file.
    std::filesystem::create_symlink(outside.path() + "/secret.bin", dir.path() + "/ftl.bin");
    // The reader is called directly, without a description around it, so its message comes back
    // with no pointer in front.
    const diag::Result<std::string> bytes = sim::directoryFileReader(dir.path())("ftl.bin");
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.status().message(), "not a path inside the profile's folder");
}

}  // namespace
