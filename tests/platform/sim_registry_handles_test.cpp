/*
 * Checks how the simulated registry hands out, counts, describes and takes back handles. Entries,
 * iterators and connections draw on one number sequence, so a handle stands for one acquisition
 * and not for the object behind it. Entry and iterator handles go back through release, connection
 * handles through close, and a call through the wrong one is refused without changing the counts.
 * The last test covers what addEntry refuses.
 */
#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

TEST_F(RegistryTest, EveryAcquisitionIsAFreshHandleNeverReused) {
    add("nand", "Controller", "", {"IOService"}, {}, std::make_shared<RecordingDriver>());
    Handle a = service("Controller");
    Handle b = service("Controller");
    EXPECT_EQ(a, 0x1001u);
    EXPECT_NE(a, b);
    Handle it = 0;
    ASSERT_EQ(reg.createIterator("IOService", true, it), platform::kSuccess);
    // Stepping an iterator is an acquisition too: this is a third handle to the one nand entry,
    // and it needs its own release.
    Handle fromIterator = reg.iteratorNext(it);
    Handle conn = 0;
    ASSERT_EQ(reg.open(a, 0, conn), platform::kSuccess);
    const std::vector<Handle> all{a, b, it, fromIterator, conn};
    // Five handles make ten pairs. Separate counters for each kind could give an entry and an
    // iterator the same number and would fail here.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
    }
    const auto live = reg.live();
    // The count is of handles, not of registry entries: a, b and fromIterator all refer to nand.
    EXPECT_EQ(live.entries, 3u);
    EXPECT_EQ(live.iterators, 1u);
    EXPECT_EQ(live.connections, 1u);

    EXPECT_EQ(reg.close(conn), platform::kSuccess);
    for (Handle h : {a, b, it, fromIterator}) EXPECT_EQ(reg.release(h), platform::kSuccess);
    // Nothing is held at this point, so a registry that recycled returned numbers would hand one
    // of them out now.
    Handle again = service("Controller");
    for (Handle h : all) EXPECT_NE(again, h);
    EXPECT_EQ(reg.release(again), platform::kSuccess);
}

TEST_F(RegistryTest, GivingBackAHandleTwiceOrTheWrongWayIsRefused) {
    add("nand", "Controller", "", {"IOService"}, {}, std::make_shared<RecordingDriver>());
    Handle entry = service("Controller");
    Handle conn = 0;
    ASSERT_EQ(reg.open(entry, 0, conn), platform::kSuccess);

    EXPECT_EQ(reg.release(conn), platform::kErrorBadArgument);  // connections are closed
    EXPECT_EQ(reg.close(entry), platform::kErrorBadArgument);   // entries are released
    // Both handles are still held: a refused call must not drop the handle it was given.
    EXPECT_EQ(reg.live().total(), 2u);

    EXPECT_EQ(reg.close(conn), platform::kSuccess);
    EXPECT_EQ(reg.close(conn), platform::kErrorBadArgument);
    EXPECT_EQ(reg.release(entry), platform::kSuccess);
    EXPECT_EQ(reg.release(entry), platform::kErrorBadArgument);
    // Zero, the number just below the first one handed out, and the largest 32-bit value.
    for (Handle bogus : {0u, 0x1000u, 0xffffffffu}) {
        EXPECT_EQ(reg.release(bogus), platform::kErrorBadArgument);
        EXPECT_EQ(reg.close(bogus), platform::kErrorBadArgument);
    }
    // A released handle reads as empty text, not as the names it had before.
    EXPECT_EQ(reg.className(entry), "");
    EXPECT_EQ(reg.nodeName(entry), "");
}

TEST_F(RegistryTest, DescribeLiveNamesWhatIsStillHeld) {
    add("nand", "Controller", "", {"IOService"}, {}, std::make_shared<RecordingDriver>());
    Handle entry = service("Controller");
    Handle conn = 0;
    ASSERT_EQ(reg.open(entry, 0, conn), platform::kSuccess);
    Handle it = 0;
    ASSERT_EQ(reg.createIterator("IODeviceTree", true, it), platform::kSuccess);
    // The lines follow the order of acquisition across the kinds, which also shows the shared
    // numbering: 0x1001, 0x1002, 0x1003.
    EXPECT_EQ(reg.describeLive(), (Names{"entry 0x1001 (class \"Controller\", name \"nand\", id \"nand\")",
                                         "connection 0x1002 (class \"Controller\", name \"nand\", id \"nand\")",
                                         "iterator 0x1003 (plane \"IODeviceTree\", recursive)"}));
    EXPECT_EQ(reg.close(conn), platform::kSuccess);
    EXPECT_EQ(reg.release(entry), platform::kSuccess);
    EXPECT_EQ(reg.release(it), platform::kSuccess);
    EXPECT_TRUE(reg.describeLive().empty());
}

TEST_F(RegistryTest, AddEntryRefusesRepeatedIdsUnknownParentsAndOddProperties) {
    add("bridge", "Bridge");
    struct Case {
        const char* id;
        const char* parent;
        pv::Value properties;
        const char* error;
    };
    // A parent has to be in the registry before its child is added, so "later" is refused and not
    // kept for resolving afterwards.
    const Case cases[] = {
        {"bridge", "", {}, "duplicate id \"bridge\""},
        {"nand", "later", {}, "unknown parent \"later\""},
        {"nand", "", pv::Array(), "properties are not a dictionary"},
    };
    for (const Case& c : cases) {
        sim::EntryDescriptor descriptor;
        descriptor.id = c.id;
        descriptor.parent = c.parent;
        descriptor.properties = c.properties;
        const diag::Status added = reg.addEntry(descriptor);
        EXPECT_EQ(added.reason(), diag::Reason::BadInput) << c.error;
        EXPECT_EQ(added.message(), c.error);
    }
    // The refused nand entries left no trace in the plane, and the duplicate did not add a second
    // bridge.
    EXPECT_EQ(planeNames("IOService", true), (Names{"bridge"}));
}

}  // namespace
}  // namespace registry_test
