// The simulated flash controller: tunnel buffers by command, lists by index,
// faults by selector, command, phase and index, the caller's capacity, the
// content-deletion word, and the profile errors of its member.
#include <atomic>
#include <string>
#include <vector>

#include "platform/sim/buffer_generators.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "sim_driver_fixture.hpp"
#include "support/wire_text.hpp"

namespace {

using driver_test::tunnelRequest;
using platform::kErrorBadArgument;
using platform::kErrorNotFound;
using platform::kErrorUnsupported;

constexpr std::uint32_t kSize = 1;  // size-phase flag
// The list index sits above the two lowest bits, which hold the size flag and the option bit.
// Index 2 gives 8, and 9 once the size flag is added.
constexpr std::uint32_t listIndex(std::uint32_t i) { return i << 2; }

// The size and content-deletion answers are four bytes, lowest first: 258 becomes 02 01 00 00.
std::string word(std::uint32_t v) { return wire_text::leText(v, 4); }

class NandControllerDriver : public driver_test::DriverProfileTest {
protected:
    void loadDriver(const std::string& driver) {
        load(driver_test::driverProfile("nand", "ZorvaANS3NVMeController", driver), "ZorvaANS3NVMeController");
    }
};

// Each request is sent on both tunnel selectors and in both phases, which must agree: either the
// size phase announces exactly the bytes that the data phase returns, or both fail with the same
// status.
TEST_F(NandControllerDriver, AnswersByCommandAndByListIndexOrRequestIndex) {
    loadDriver(R"({"kind": "nand-controller", "tunnel": {
        "13": {"hex": "01 02 03"},
        "221": [{"hex": "aa"}, {"hex": "bb bb"}],
        "17": [{"hex": "10"}, {"hex": "11 11"}, {"hex": "12 12 12"}]}})");
    struct Case {
        // The index here is the request's own field; command 17 is given its list index through
        // the flags instead.
        std::uint32_t command, flags, index;
        platform::Status sizeStatus;
        std::string data;
    };
    // Command 221 picks its list element by the request's index and command 17 by the flags. For
    // instance, listIndex(1) | 2 is 6: shifting out the two low bits leaves 1, which selects the
    // second buffer, 11 11.
    const Case cases[] = {
        {13, 0, 0, 0, "\x01\x02\x03"},
        {13, 0, 5, 0, "\x01\x02\x03"},  // a single buffer answers for any index
        {221, 0, 0, 0, "\xaa"},
        {221, 0, 1, 0, "\xbb\xbb"},
        {221, 0, 2, kErrorNotFound, ""},  // past the list
        {17, listIndex(2), 0, 0, "\x12\x12\x12"},
        {17, listIndex(1) | 2, 0, 0, "\x11\x11"},  // the option bit does not change the answer
        {17, 0, 0, 0, "\x10"},
        {17, listIndex(3), 0, kErrorNotFound, ""},
        {15, 0, 0, kErrorNotFound, ""},  // no buffer for the command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " flags " << c.flags << " index " << c.index);
        // These are the tunnel selectors in force when the profile names none.
        for (std::uint32_t selector : {8u, 9u}) {
            // A size answer is one four-byte word, so a capacity of 4 is enough whatever the
            // buffer's length.
            const auto size = callStruct(selector, tunnelRequest(c.command, c.flags | kSize, c.index), 4);
            const auto data = callStruct(selector, tunnelRequest(c.command, c.flags, c.index), 64);
            EXPECT_EQ(size.status, c.sizeStatus);
            EXPECT_EQ(data.status, c.sizeStatus);
            if (c.sizeStatus != 0) {
                // A failed request hands back no bytes, and there is then no size or content to
                // compare.
                EXPECT_EQ(size.bytes, "");
                continue;
            }
            EXPECT_EQ(size.bytes, word(static_cast<std::uint32_t>(c.data.size())));
            EXPECT_EQ(data.bytes, c.data);
        }
    }
}

TEST_F(NandControllerDriver, NeverWritesMoreThanTheCallersCapacity) {
    loadDriver(R"({"kind": "nand-controller", "tunnel": {"13": {"hex": "01 02 03 04 05"}}})");
    // Five bytes are available and two are asked for: the data phase succeeds with the first two
    // and gives no sign in its status that the rest was cut.
    const auto data = callStruct(9, tunnelRequest(13, 0), 2);
    EXPECT_EQ(data.status, 0);
    EXPECT_EQ(data.bytes, "\x01\x02");
    EXPECT_EQ(callStruct(9, tunnelRequest(13, 0), 0).bytes, "");
    // The size word is never cut: with room for 3 of its 4 bytes the request is refused.
    EXPECT_EQ(callStruct(9, tunnelRequest(13, kSize), 3).status, kErrorBadArgument);
    // A request shorter than 24 bytes, or none, names no command.
    EXPECT_EQ(callStruct(9, tunnelRequest(13, kSize).substr(0, 23), 4).status, kErrorBadArgument);
    EXPECT_EQ(callStruct(9, "", 4).status, kErrorBadArgument);
}

// A member left out of a fault matches anything. The fault for command 13 hits only its data
// phase, the one for 221 hits both phases but only index 1, and the last hits each tunnel request
// on selector 8.
TEST_F(NandControllerDriver, FaultsApplyWhenEveryPresentMemberMatches) {
    loadDriver(R"({"kind": "nand-controller",
        "tunnel": {"13": {"hex": "01"}, "221": [{"hex": "02"}, {"hex": "03"}]},
        "contentDeletion": 1,
        "faults": [{"command": 13, "phase": "data", "status": "0xe0000001"},
                   {"command": 221, "index": 1, "status": "0xe0000002"},
                   {"selector": 8, "status": 3758096387}]})");
    struct Case {
        std::uint32_t selector, command, flags, index;
        std::uint32_t status;
    };
    // No row matches two faults, so the order in which faults are tried is not settled here. Row
    // {9, 13, kSize, 0} passes because the first fault wants the data phase, the second another
    // command and the third another selector. The last fault's 3758096387 is 0xe0000003 in
    // decimal.
    const Case cases[] = {
        {9, 13, kSize, 0, 0},           {9, 13, 0, 0, 0xe0000001},
        {9, 221, kSize, 0, 0},          {9, 221, 0, 0, 0},
        {9, 221, kSize, 1, 0xe0000002}, {9, 221, 0, 1, 0xe0000002},
        {8, 13, kSize, 0, 0xe0000003},  {8, 221, 0, 0, 0xe0000003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " command " << c.command << " flags " << c.flags
                                        << " index " << c.index);
        // The table spells its statuses as unsigned numbers, so the returned status is cast before
        // the comparison.
        EXPECT_EQ(
            static_cast<std::uint32_t>(callStruct(c.selector, tunnelRequest(c.command, c.flags, c.index), 8).status),
            c.status);
    }
    // Tunnel members never match the content-deletion query.
    EXPECT_EQ(callStruct(5, "", 4).status, 0);
}

// Choosing selectors replaces the defaults and does not add to them: tunnel requests move to 2 and
// the query to 6, after which 9 and 5 are unsupported.
TEST_F(NandControllerDriver, ContentDeletionWordOnItsSelector) {
    loadDriver(R"({"kind": "nand-controller", "contentDeletion": 258,
                   "selectors": {"tunnel": [2], "contentDeletion": 6},
                   "tunnel": {"13": {"hex": "07"}}})");
    const auto answer = callStruct(6, "", 4);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.bytes, word(258));
    // Like a size answer, the word is given whole or not at all.
    EXPECT_EQ(callStruct(6, "", 3).status, kErrorBadArgument);
    EXPECT_EQ(callStruct(2, tunnelRequest(13, 0), 4).bytes, "\x07");
    EXPECT_EQ(callStruct(9, tunnelRequest(13, 0), 4).status, kErrorUnsupported);
    EXPECT_EQ(callStruct(5, "", 4).status, kErrorUnsupported);
}

TEST_F(NandControllerDriver, WithoutAContentDeletionWordTheQueryIsNotOffered) {
    // The member has no default value: leaving it out makes the selector unsupported and does not
    // answer 0.
    loadDriver(R"({"kind": "nand-controller"})");
    EXPECT_EQ(callStruct(5, "", 4).status, kErrorUnsupported);
}

// A generator that says how many buffers it has made; "bad" is refused when checked.
std::atomic<int> countedMade{0};

// Splits the work in two: the description is checked at once, and the bytes are made later, when
// the returned BufferBytes is first read. The closure holds its own copy of the text, so it does
// not depend on the description still being there. The counter goes up only when the closure runs.
diag::Result<sim::BufferBytes> prepareCounted(const pv::Value& description, const std::string& path) {
    // The member's name is added to the path so that the load error points at the member itself.
    if (description.contains("bad")) return diag::Status::described(diag::Reason::BadInput, path + "/bad", "refused");
    const std::string bytes = description.contains("bytes") ? description.get("bytes").str() : "made";
    return sim::BufferBytes([bytes] {
        ++countedMade;
        return bytes;
    });
}

// The immediate form of the same generator: it takes the checks from prepareCounted and then reads
// the view, which forces the bytes to be made. A call to it therefore counts as well.
diag::Result<std::string> generateCounted(const pv::Value& description, const std::string& path) {
    diag::Result<sim::BufferBytes> make = prepareCounted(description, path);
    if (!make) return make.status();
    return std::string((*make)().view());
}

TEST_F(NandControllerDriver, GeneratedBuffersAreMadeOnceOnTheFirstRequestForThem) {
    // Must come before the profile is loaded, because the profile refers to the generator by this
    // name.
    sim::registerBufferGenerator({"counted-under-test", generateCounted, prepareCounted});
    // The counter is shared by the tests of this file, so each test that reads it starts it from
    // zero.
    countedMade = 0;
    loadDriver(R"({"kind": "nand-controller", "tunnel": {
        "13": {"generate": "counted-under-test", "bytes": "ftl"},
        "221": [{"generate": "counted-under-test", "bytes": "m0"}, {"generate": "counted-under-test", "bytes": "m1"}],
        "15": {"generate": "counted-under-test"}}})");
    EXPECT_EQ(countedMade, 0) << "nothing is made before a request asks for it";

    // Even a size request has to make the buffer, since the length is known only from the bytes:
    // "ftl" gives 3. The requests after it reuse that buffer, on the other selector and with
    // another index too.
    EXPECT_EQ(callStruct(8, tunnelRequest(13, kSize), 4).bytes, word(3));
    EXPECT_EQ(countedMade, 1);
    EXPECT_EQ(callStruct(9, tunnelRequest(13, 0), 64).bytes, "ftl");
    EXPECT_EQ(callStruct(8, tunnelRequest(13, 0, 7), 64).bytes, "ftl");
    EXPECT_EQ(countedMade, 1) << "a made buffer is kept, on every tunnel selector";

    EXPECT_EQ(callStruct(8, tunnelRequest(221, 0, 1), 64).bytes, "m1");
    EXPECT_EQ(countedMade, 2) << "only the list element asked for is made";
    // An index past the list is answered before anything is made, so the count stays at 2.
    EXPECT_EQ(callStruct(8, tunnelRequest(221, 0, 2), 64).status, kErrorNotFound);
    EXPECT_EQ(countedMade, 2);

    // A faulted request reads no buffer, so it makes none.
    device->registry().close(connection);
    // The connection and the service belong to the old device, so both are given back and the
    // leftover check is made before that device is destroyed.
    device->registry().release(service);
    expectNoLeftoverHandles(*device);
    device.reset();
    // The old handles mean nothing once their device is gone; loading the next profile starts from
    // clear values.
    service = connection = 0;
    countedMade = 0;
    // The fault names neither phase nor index, so it already catches the size request, the one
    // that would otherwise make the buffer.
    loadDriver(R"({"kind": "nand-controller", "tunnel": {"13": {"generate": "counted-under-test"}},
        "faults": [{"command": 13, "status": 1}]})");
    EXPECT_EQ(callStruct(8, tunnelRequest(13, kSize), 4).status, 1);
    EXPECT_EQ(countedMade, 0);
}

TEST(NandControllerDriverProfile, AGeneratedBufferIsStillCheckedWhenTheProfileLoads) {
    sim::registerBufferGenerator({"counted-under-test", generateCounted, prepareCounted});
    countedMade = 0;
    // The load fails in prepareCounted, whose "/bad" is added to the place of the buffer in the
    // profile. The count of 0 below shows that checking makes no bytes.
    EXPECT_EQ(driver_test::driverProfileError(
                  "nand", "ZorvaANS3NVMeController",
                  R"({"kind": "nand-controller", "tunnel": {"13": {"generate": "counted-under-test", "bad": 1}}})"),
              "p.json: /registry/0/driver/tunnel/13/bad: refused");
    EXPECT_EQ(countedMade, 0);
}

TEST(NandControllerDriverCounts, OpensAndClosesReachTheDriverEvenWhenTheCloseFails) {
    sim::Device device;
    // The test keeps a share of the driver after handing it to the registry, so it can read the
    // counts at the end.
    auto driver = std::make_shared<sim::NandControllerDriver>();
    sim::EntryDescriptor descriptor;
    descriptor.id = "nand";
    descriptor.className = "ZorvaANS3NVMeController";
    descriptor.driver = driver;
    ASSERT_TRUE(device.registry().addEntry(std::move(descriptor)));
    auto& registry = device.registry();
    // The matching description passes to getMatchingService: the test releases only the service,
    // and the final check finds no leftover handle.
    const platform::Handle service = registry.getMatchingService(registry.serviceMatching("ZorvaANS3NVMeController"));
    platform::Handle a = 0, b = 0;
    ASSERT_EQ(registry.open(service, 0, a), 0);
    ASSERT_EQ(registry.open(service, 0, b), 0);
    EXPECT_EQ(registry.close(a), 0);
    // Makes the next close report a failure. The connection is gone all the same and the driver
    // hears of it, so the closes of a and b add up to 2.
    device.faults().failAt = device.faults().calls + 1;
    EXPECT_NE(registry.close(b), 0);
    EXPECT_NE(registry.close(b), 0);  // already gone: not counted twice
    registry.release(service);
    EXPECT_EQ(driver->opens(), 2u);
    EXPECT_EQ(driver->closes(), 2u);
    expectNoLeftoverHandles(device);
}

TEST(NandControllerDriverProfile, BadMembersNameTheProblemAndWhere) {
    struct Case {
        const char* driver;
        const char* error;
    };
    // Command names are compared as numbers, so "13" and "013" collide. The value 4294967296 is
    // the first that needs more than 32 bits. Tunnel selector 5 is refused even though the profile
    // names no content-deletion selector, because 5 is that selector's default.
    const Case cases[] = {
        {R"({"kind": "nand-controller", "tunel": {}})", R"(/registry/0/driver/tunel: unknown member "tunel")"},
        {R"({"kind": "nand-controller", "tunnel": {"stats": {"hex": "00"}}})",
         R"(/registry/0/driver/tunnel/stats: "stats" is not a command code (decimal digits, as "13"))"},
        {R"({"kind": "nand-controller", "tunnel": {"13": {"hex": "0"}}})",
         "/registry/0/driver/tunnel/13/hex: odd number of hex digits"},
        {R"({"kind": "nand-controller", "tunnel": {"221": [{"hex": "00"}, "msp1.bin"]}})",
         "/registry/0/driver/tunnel/221/1: expected a buffer ({\"file\": PATH}, {\"hex\": DIGITS} or "
         "{\"generate\": NAME, ...}), found a string"},
        {R"({"kind": "nand-controller", "tunnel": {"13": {"hex": "00"}, "013": {"hex": "00"}}})",
         "/registry/0/driver/tunnel/013: command 13 given twice"},
        {R"({"kind": "nand-controller", "contentDeletion": -1})",
         "/registry/0/driver/contentDeletion: expected a non-negative integer"},
        {R"({"kind": "nand-controller", "contentDeletion": 4294967296})",
         "/registry/0/driver/contentDeletion: does not fit in 32 bits"},
        {R"({"kind": "nand-controller", "selectors": {"tunnel": []}})",
         "/registry/0/driver/selectors/tunnel: expected one or more selectors"},
        {R"({"kind": "nand-controller", "selectors": {"tunnel": [5]}})",
         "/registry/0/driver/selectors: selector 5 cannot be both a tunnel and the content-deletion selector"},
        {R"({"kind": "nand-controller", "faults": [{"command": 13}]})",
         R"(/registry/0/driver/faults/0: missing member "status")"},
        {R"({"kind": "nand-controller", "faults": [{"status": "0x0"}]})",
         "/registry/0/driver/faults/0/status: a fault's status must not be 0 (0 is success)"},
        {R"({"kind": "nand-controller", "faults": [{"phase": "both", "status": 1}]})",
         R"(/registry/0/driver/faults/0/phase: unknown phase "both" (expected "size" or "data"))"},
        {R"({"kind": "nand-controller", "faults": [{"call": 3, "status": 1}]})",
         R"(/registry/0/driver/faults/0/call: unknown member "call")"},
    };
    for (const Case& c : cases) {
        // The helper places the driver on the first registry entry, so each place starts with
        // /registry/0/driver.
        EXPECT_EQ(driver_test::driverProfileError("nand", "ZorvaANS3NVMeController", c.driver),
                  std::string("p.json: ") + c.error)
            << c.driver;
    }
}

TEST(NandControllerDriverCalls, HistoryKeepsTheLatestCallsAndTheirInputsHead) {
    sim::NandControllerDriver driver;
    // Five calls more than the history holds: selectors 100 to 104 drop out, which leaves 105 as
    // the oldest.
    const std::size_t total = sim::NandControllerCall::kMaxRecordedCalls + 5;
    const std::vector<std::uint8_t> big(4096, 0xAB);
    std::uint8_t out[4];
    for (std::size_t i = 0; i < total; ++i) {
        // The size goes in as the capacity and comes back as the answer's length, so it has to be
        // set again for each call.
        std::size_t size = sizeof out;
        // The status is ignored, because calls on selectors that the driver does not serve are
        // recorded too.
        driver.callStruct(static_cast<std::uint32_t>(100 + i), big, out, &size);
    }
    const auto calls = driver.calls();
    ASSERT_EQ(calls.size(), sim::NandControllerCall::kMaxRecordedCalls);
    EXPECT_EQ(calls.front().selector, 105u);
    EXPECT_EQ(calls.back().selector, 100u + total - 1);
    EXPECT_EQ(calls.back().input, std::vector<std::uint8_t>(sim::NandControllerCall::kMaxRecordedInput, 0xAB));
    // The record keeps the capacity that the caller offered, not the length that came back.
    EXPECT_EQ(calls.back().capacity, sizeof out);
}

}  // namespace
