/*
 * Opens connections to registry entries and sends struct, scalar and combined calls through them
 * to a driver. The fixture registers one entry with a recording driver and one without any; a test
 * opens a connection on the first, then compares what the driver received with what the caller got
 * back. Sizes and counts travel both ways: they go in as the caller's capacity and come back as
 * the amount reported. Connections must be closed and entries released before the base fixture
 * counts leftover handles. The last test checks the table of driver kinds by itself.
 */
#include <stdexcept>

#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

// Keeps one entry handle for the whole test and at most one connection. A test that closes conn
// itself must set it back to 0.
class ConnectionTest : public RegistryTest {
protected:
    void SetUp() override {
        add("nand", "Controller", "", {"IOService"}, {}, driver);
        add("plain", "NoDriver");
        entry = service("Controller");
        ASSERT_NE(entry, 0u);
    }
    // Connection first, then entry, then the base class, whose leftover check would count either
    // of them if it ran earlier.
    void TearDown() override {
        if (conn != 0) {
            EXPECT_EQ(reg.close(conn), platform::kSuccess);
        }
        EXPECT_EQ(reg.release(entry), platform::kSuccess);
        RegistryTest::TearDown();
    }
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on with conn at
    // 0.
    void openIt() { ASSERT_EQ(reg.open(entry, 0, conn), platform::kSuccess); }

    // The registry gets a second reference to the same driver, which lets a test set replies and
    // read recorded calls while the entry is in use.
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    Handle entry = 0;
    Handle conn = 0;
};

TEST_F(ConnectionTest, CallsReachTheDriverWithTheirInputs) {
    // Opened by hand instead of with openIt, to show that the type, here 7, reaches the driver.
    ASSERT_EQ(reg.open(entry, 7, conn), platform::kSuccess);
    EXPECT_EQ(driver->openTypes, (std::vector<std::uint32_t>{7}));
    driver->replyBytes = {1, 2, 3};
    driver->replyScalars = {40, 41};

    const std::uint8_t request[] = {13, 0, 0, 0, 1};
    std::uint8_t out[8] = {};
    // Goes in as room for 8 bytes and comes back as 3, the length of the reply.
    std::size_t outSize = sizeof out;
    EXPECT_EQ(reg.callStructMethod(conn, 9, request, out, &outSize), platform::kSuccess);
    EXPECT_EQ(outSize, 3u);
    EXPECT_EQ(out[2], 3);

    const std::uint64_t scalars[] = {5, 6};
    std::uint64_t scalarOut[4] = {};
    std::uint32_t scalarCount = 4;
    EXPECT_EQ(reg.callScalarMethod(conn, 2, scalars, scalarOut, &scalarCount), platform::kSuccess);
    EXPECT_EQ(scalarCount, 2u);
    EXPECT_EQ(scalarOut[1], 41u);

    // Less room than the replies need: one scalar for two, two bytes for three. The reported
    // amounts stop at the room given.
    scalarCount = 1;
    outSize = 2;
    EXPECT_EQ(reg.callMethod(conn, 3, scalars, request, scalarOut, &scalarCount, out, &outSize), platform::kSuccess);
    EXPECT_EQ(scalarCount, 1u);
    EXPECT_EQ(outSize, 2u);

    ASSERT_EQ(driver->calls.size(), 3u);
    const auto& s = driver->calls[0];
    EXPECT_EQ(s.method, "struct");
    EXPECT_EQ(s.selector, 9u);
    EXPECT_EQ(s.structInput, (std::vector<std::uint8_t>{13, 0, 0, 0, 1}));
    EXPECT_EQ(s.structCapacity, 8u);
    EXPECT_EQ(driver->calls[1].scalarInput, (std::vector<std::uint64_t>{5, 6}));
    EXPECT_EQ(driver->calls[1].scalarCapacity, 4u);
    const auto& m = driver->calls[2];
    EXPECT_EQ(m.selector, 3u);
    EXPECT_EQ(m.structCapacity, 2u);
    EXPECT_EQ(m.scalarCapacity, 1u);
    EXPECT_EQ(m.structInput.size(), 5u);
}

TEST_F(ConnectionTest, DriverStatusComesBackAsIs) {
    openIt();
    driver->status = static_cast<Status>(0xe00002c2u);
    std::uint32_t word = 0;
    std::size_t size = sizeof word;
    // The injected status has to pass through the registry unchanged, not be folded into a general
    // error.
    EXPECT_EQ(reg.callStructMethod(conn, 9, {}, &word, &size), driver->status);
}

TEST_F(ConnectionTest, OpenFailsWithoutLeavingAConnection) {
    Handle plain = service("NoDriver");
    // Starts at a value that is not 0, so the check below proves that a failed open clears it.
    Handle c = 123;
    EXPECT_EQ(reg.open(plain, 0, c), platform::kErrorUnsupported);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(reg.release(plain), platform::kSuccess);
    EXPECT_EQ(reg.open(plain, 0, c), platform::kErrorBadArgument);  // released
    EXPECT_EQ(reg.open(0, 0, c), platform::kErrorBadArgument);

    // The entry has a driver this time, and the driver itself turns the connection down.
    driver->openStatus = platform::kErrorNotFound;
    EXPECT_EQ(reg.open(entry, 0, c), platform::kErrorNotFound);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(reg.live().connections, 0u);
}

TEST_F(ConnectionTest, CallsOnAClosedOrForeignHandleAreNotOpen) {
    openIt();
    Handle closed = conn;
    EXPECT_EQ(reg.close(conn), platform::kSuccess);
    // Keeps TearDown from closing the same connection again.
    conn = 0;
    std::uint8_t out[4];
    std::uint64_t scalars[2];
    // Three handles that are not open connections: one already closed, one that is live but
    // belongs to an entry, and 0. The outputs are set again for each call, because a failed call
    // clears them.
    for (Handle h : {closed, entry, Handle{0}}) {
        std::size_t size = sizeof out;
        std::uint32_t count = 2;
        EXPECT_EQ(reg.callStructMethod(h, 1, {}, out, &size), platform::kErrorNotOpen);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(reg.callScalarMethod(h, 1, {}, scalars, &count), platform::kErrorNotOpen);
        EXPECT_EQ(count, 0u);
        count = 2;
        size = sizeof out;
        EXPECT_EQ(reg.callMethod(h, 1, {}, {}, scalars, &count, out, &size), platform::kErrorNotOpen);
    }
    EXPECT_TRUE(driver->calls.empty());
}

// A driver may claim more than it was given room for; the caller never hears
// of more than its own capacity.
TEST_F(ConnectionTest, ReportedSizesNeverExceedTheCallersCapacity) {
    openIt();
    driver->replyBytes = {9, 9, 9, 9, 9, 9};
    driver->replyScalars = {1, 2, 3};
    // The driver writes at most 4 bytes but says 4096. A caller that believed it would read far
    // past its own array.
    driver->claimedBytes = 4096;
    driver->claimedScalars = 1000;
    std::uint8_t out[4] = {};
    std::uint64_t scalars[2] = {};

    std::size_t size = sizeof out;
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, out, &size), platform::kSuccess);
    EXPECT_EQ(size, 4u);
    std::uint32_t count = 2;
    EXPECT_EQ(reg.callScalarMethod(conn, 1, {}, scalars, &count), platform::kSuccess);
    EXPECT_EQ(count, 2u);
    size = 3;
    count = 1;
    EXPECT_EQ(reg.callMethod(conn, 1, {}, {}, scalars, &count, out, &size), platform::kSuccess);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(count, 1u);

    driver->claimedBytes = 2;  // fewer than capacity is believed
    size = sizeof out;
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, out, &size), platform::kSuccess);
    EXPECT_EQ(size, 2u);
}

TEST_F(ConnectionTest, OutputWithoutSizeOrSizeWithoutOutputIsRefused) {
    openIt();
    std::uint8_t out[4];
    std::uint64_t scalars[2];
    std::size_t size = 4;
    std::uint32_t count = 2;
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, out, nullptr), platform::kErrorBadArgument);
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, nullptr, &size), platform::kErrorBadArgument);
    // A refused call still clears a size it was given, so stale output is not taken for a reply.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(reg.callScalarMethod(conn, 1, {}, scalars, nullptr), platform::kErrorBadArgument);
    EXPECT_EQ(reg.callScalarMethod(conn, 1, {}, nullptr, &count), platform::kErrorBadArgument);
    EXPECT_EQ(reg.callMethod(conn, 1, {}, {}, scalars, nullptr, nullptr, nullptr), platform::kErrorBadArgument);
    EXPECT_EQ(reg.callMethod(conn, 1, {}, {}, nullptr, nullptr, out, nullptr), platform::kErrorBadArgument);
    // The refusals come from the registry before the driver is asked.
    EXPECT_TRUE(driver->calls.empty());

    // No output at all is a call that only sends.
    size = 0;
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, nullptr, &size), platform::kSuccess);
    EXPECT_EQ(reg.callStructMethod(conn, 1, {}, nullptr, nullptr), platform::kSuccess);
    EXPECT_EQ(driver->calls.size(), 2u);
}

// Overrides nothing, so it shows what the base driver does: opening succeeds and each kind of call
// is unsupported.
class SilentDriver final : public sim::Driver {};

class ThrowingDriver final : public sim::Driver {
public:
    Status callStruct(std::uint32_t, std::span<const std::uint8_t>, void*, std::size_t*) override {
        throw std::runtime_error("driver bug");
    }
};

// Built on the plain fixture, so both connections and both entries are given back by hand at the
// end.
TEST_F(RegistryTest, DriverWithoutMethodsOrThatThrowsFailsTheCall) {
    add("silent", "Silent", "", {"IOService"}, {}, std::make_shared<SilentDriver>());
    add("throwing", "Throwing", "", {"IOService"}, {}, std::make_shared<ThrowingDriver>());
    Handle silent = service("Silent");
    Handle throwing = service("Throwing");
    Handle a = 0, b = 0;
    ASSERT_EQ(reg.open(silent, 0, a), platform::kSuccess);  // opening is allowed by default
    ASSERT_EQ(reg.open(throwing, 0, b), platform::kSuccess);

    std::uint8_t out[4];
    std::uint64_t scalars[2];
    std::size_t size = sizeof out;
    std::uint32_t count = 2;
    EXPECT_EQ(reg.callStructMethod(a, 1, {}, out, &size), platform::kErrorUnsupported);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(reg.callScalarMethod(a, 1, {}, scalars, &count), platform::kErrorUnsupported);
    EXPECT_EQ(count, 0u);
    size = sizeof out;
    count = 2;
    EXPECT_EQ(reg.callMethod(a, 1, {}, {}, scalars, &count, out, &size), platform::kErrorUnsupported);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(count, 0u);

    size = sizeof out;
    // The exception stops at the registry and becomes a general error; it must not reach the
    // caller.
    EXPECT_EQ(reg.callStructMethod(b, 1, {}, out, &size), platform::kErrorGeneral);

    EXPECT_EQ(reg.close(a), platform::kSuccess);
    EXPECT_EQ(reg.close(b), platform::kSuccess);
    EXPECT_EQ(reg.release(silent), platform::kSuccess);
    EXPECT_EQ(reg.release(throwing), platform::kSuccess);
}

TEST(DriverKinds, EveryRowIsFoundByItsNameAndUnknownNamesAreNot) {
    for (const sim::DriverKind& kind : sim::driverKinds()) {
        // Compares addresses, not names. If two rows shared a name, the lookup could return only
        // one of them and the other would fail here.
        EXPECT_EQ(sim::findDriverKind(kind.name), &kind) << kind.name;
        EXPECT_TRUE(static_cast<bool>(kind.make)) << kind.name;
    }
    EXPECT_EQ(sim::findDriverKind("no-such-kind"), nullptr);
    EXPECT_EQ(sim::findDriverKind(""), nullptr);
}

}  // namespace
}  // namespace registry_test
