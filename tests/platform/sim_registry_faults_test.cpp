/*
 * Makes chosen registry calls fail through the fault injector and checks how each failure looks to
 * the caller. The injector numbers the calls that can fail, and when the number reaches failAt
 * that one call fails with the status set in the fixture. Tests therefore set failAt to one more
 * than the calls made so far, just before the call they mean to break. With tracing on, the
 * injector also lists the names of counted calls, which shows that the intended call was the one
 * hit.
 */
#include <functional>

#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

// Given to the injector as its status, so a call that returns it failed by injection.
constexpr Status kInjected = static_cast<Status>(0xe00002d8u);

class FaultTest : public RegistryTest {
protected:
    void SetUp() override {
        add("nand", "Controller", "", {"IOService"}, pv::Dictionary({{"p", pv::I32(1)}}), driver);
        faults.status = kInjected;
        faults.tracing = true;
    }
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
};

// Each fallible operation, run with the very next counted call made to fail.
// `run` returns true when the operation failed the way its kind fails.
TEST_F(FaultTest, EachFallibleCallFailsTheWayItsKindFails) {
    // The name must match the one the injector records for the operation. On success each
    // operation gives back whatever handles it obtained, since it is run a second time without a
    // fault.
    struct Case {
        const char* name;
        std::function<bool(sim::SimRegistry&, Handle entry, Handle conn)> run;
    };
    const Case cases[] = {
        {"registry.serviceMatching",
         [](sim::SimRegistry& r, Handle, Handle) { return r.serviceMatching("Controller").isNone(); }},
        {"registry.serviceNameMatching",
         [](sim::SimRegistry& r, Handle, Handle) { return r.serviceNameMatching("nand").isNone(); }},
        {"registry.getMatchingService",
         [](sim::SimRegistry& r, Handle, Handle) {
             // The matching description is written out by hand because serviceMatching is itself a
             // counted call and would take the fault first.
             Handle h = r.getMatchingService(pv::Dictionary({{"ClassMatch", pv::String("Controller")}}));
             r.release(h);
             return h == 0;
         }},
        {"registry.getMatchingServices",
         [](sim::SimRegistry& r, Handle, Handle) {
             // Starts at a value that is not 0, to prove that the failing call clears it.
             Handle it = 5;
             const Status s = r.getMatchingServices(pv::Dictionary(), it);
             r.release(it);
             return s == kInjected && it == 0;
         }},
        {"registry.createIterator",
         [](sim::SimRegistry& r, Handle, Handle) {
             Handle it = 5;
             const Status s = r.createIterator("IOService", true, it);
             r.release(it);
             return s == kInjected && it == 0;
         }},
        {"registry.copyProperty",
         [](sim::SimRegistry& r, Handle e, Handle) { return r.copyProperty(e, "p").isNone(); }},
        {"registry.searchProperty",
         [](sim::SimRegistry& r, Handle e, Handle) { return r.searchProperty(e, "IOService", "p", true).isNone(); }},
        {"registry.open",
         [](sim::SimRegistry& r, Handle e, Handle) {
             Handle c = 5;
             const Status s = r.open(e, 0, c);
             // The close is needed on the second run, where the open succeeds. It is a counted
             // call as well, so that run leaves two names in the trace.
             if (c != 0) r.close(c);
             return s == kInjected && c == 0;
         }},
        {"registry.callStructMethod",
         [](sim::SimRegistry& r, Handle, Handle c) {
             std::uint8_t out[4];
             std::size_t size = sizeof out;
             return r.callStructMethod(c, 1, {}, out, &size) == kInjected && size == 0;
         }},
        {"registry.callScalarMethod",
         [](sim::SimRegistry& r, Handle, Handle c) {
             std::uint64_t out[2];
             std::uint32_t count = 2;
             return r.callScalarMethod(c, 1, {}, out, &count) == kInjected && count == 0;
         }},
        {"registry.callMethod",
         [](sim::SimRegistry& r, Handle, Handle c) {
             std::uint64_t out[2];
             std::uint32_t count = 2;
             return r.callMethod(c, 1, {}, {}, out, &count, nullptr, nullptr) == kInjected && count == 0;
         }},
    };
    Handle entry = service("Controller");
    Handle conn = 0;
    // Entry and connection are obtained before any fault is armed, so each operation has working
    // handles.
    ASSERT_EQ(reg.open(entry, 0, conn), platform::kSuccess);
    for (const Case& c : cases) {
        faults.trace.clear();
        // The count never goes back during the loop, so the next call is always one above it. If
        // 20 calls were made, number 21 fails.
        faults.failAt = faults.calls + 1;
        const std::uint64_t injectedBefore = faults.injected;
        EXPECT_TRUE(c.run(reg, entry, conn)) << c.name;
        EXPECT_EQ(faults.injected, injectedBefore + 1) << c.name;
        EXPECT_EQ(faults.trace, (Names{c.name}));
        // The fault is spent: the same call succeeds next time.
        faults.trace.clear();
        // failAt now lies behind the count, so nothing fails. Only the first name is compared
        // below, because the cleanup after a successful open adds another.
        EXPECT_FALSE(c.run(reg, entry, conn)) << c.name << " again";
        ASSERT_FALSE(faults.trace.empty());
        EXPECT_EQ(faults.trace.front(), c.name);
    }
    // Only the calls that were let through reach the driver.
    EXPECT_EQ(driver->calls.size(), 3u);
    EXPECT_EQ(reg.close(conn), platform::kSuccess);
    EXPECT_EQ(reg.release(entry), platform::kSuccess);
}

TEST_F(FaultTest, CallsAreNumberedFromOneAndOnlyTheChosenOneFails) {
    faults.failAt = 3;
    // The helper makes two counted calls, one to build the matching description and one to look it
    // up. Adding the entry in SetUp was not counted.
    Handle first = service("Controller");  // calls 1 and 2
    ASSERT_NE(first, 0u);
    EXPECT_EQ(faults.calls, 2u);
    EXPECT_TRUE(reg.copyProperty(first, "p").isNone());   // call 3
    EXPECT_EQ(reg.copyProperty(first, "p"), pv::I32(1));  // call 4
    EXPECT_EQ(faults.injected, 1u);
    EXPECT_EQ(faults.trace, (Names{"registry.serviceMatching", "registry.getMatchingService", "registry.copyProperty",
                                   "registry.copyProperty"}));
    EXPECT_EQ(reg.release(first), platform::kSuccess);
}

TEST_F(FaultTest, CallsThatCannotFailAreNotCounted) {
    // With the count back at 0, the first counted call would fail. The handles are all 0, as only
    // the counting matters here.
    faults.failAt = 1;
    faults.calls = 0;
    faults.trace.clear();
    reg.release(0);
    reg.iteratorNext(0);
    reg.iteratorIsValid(0);
    reg.iteratorReset(0);
    reg.className(0);
    reg.nodeName(0);
    EXPECT_EQ(faults.calls, 0u);
    EXPECT_TRUE(faults.trace.empty());
}

TEST_F(FaultTest, DisabledInjectorNeverFailsAndTracesOnlyWhenAsked) {
    faults.tracing = false;
    for (int i = 0; i < 5; ++i) {
        Handle h = service("Controller");
        EXPECT_NE(h, 0u);
        EXPECT_EQ(reg.release(h), platform::kSuccess);
    }
    // Five rounds of two counted calls each. Counting goes on with tracing off, and releasing adds
    // nothing.
    EXPECT_EQ(faults.calls, 10u);
    EXPECT_EQ(faults.injected, 0u);
    EXPECT_TRUE(faults.trace.empty());
}

// A failed close is reported, but nothing is left open: no caller retries.
TEST_F(FaultTest, FailedCloseStillEndsTheConnection) {
    Handle entry = service("Controller");
    Handle conn = 0;
    ASSERT_EQ(reg.open(entry, 0, conn), platform::kSuccess);
    faults.failAt = faults.calls + 1;
    EXPECT_EQ(reg.close(conn), kInjected);
    EXPECT_EQ(reg.live().connections, 0u);
    // The handle is already gone, so a second close is refused as a bad argument, not as the
    // injected failure.
    EXPECT_EQ(reg.close(conn), platform::kErrorBadArgument);
    EXPECT_EQ(reg.release(entry), platform::kSuccess);
}

}  // namespace
}  // namespace registry_test
