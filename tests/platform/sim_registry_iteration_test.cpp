/*
 * Checks how the simulated registry is walked and how properties are read from its entries. Each
 * plane is a separate view of the same entries: a parent link counts in a plane only if the parent
 * belongs to it too. Iterators become invalid when the registry changes and start over on a reset,
 * while entry handles taken earlier can still be released. Property reads look at one entry, and a
 * recursive search climbs its parents within the named plane.
 */
#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

// Builds two overlapping trees. In both planes root holds a and b, a holds a1, b holds b1, and
// second-root stands alone. dt-only hangs under a1 in the device tree only, which cuts under-dt
// off from its parent in the service plane.
class PlaneTest : public RegistryTest {
protected:
    void SetUp() override {
        const std::vector<std::string> both{"IOService", "IODeviceTree"};
        add("root", "Root", "", both);
        add("a", "Node", "root", both);
        add("b", "Node", "root", both);
        add("a1", "Node", "a", both);  // added after b, still walked under a
        add("dt-only", "Node", "a1", {"IODeviceTree"});
        add("under-dt", "Node", "dt-only");  // its parent is not a service: a root there
        add("second-root", "Node", "", both);
        add("b1", "Node", "b", both);
    }
};

TEST_F(PlaneTest, RecursiveWalkIsDepthFirstWithChildrenInInsertionOrder) {
    // under-dt comes before second-root because roots, like children, keep the order in which they
    // were added.
    EXPECT_EQ(planeNames("IOService", true), (Names{"root", "a", "a1", "b", "b1", "under-dt", "second-root"}));
    EXPECT_EQ(planeNames("IODeviceTree", true), (Names{"root", "a", "a1", "dt-only", "b", "b1", "second-root"}));
}

TEST_F(PlaneTest, NonRecursiveWalkGivesTheRootsOnly) {
    EXPECT_EQ(planeNames("IOService", false), (Names{"root", "under-dt", "second-root"}));
    EXPECT_EQ(planeNames("IODeviceTree", false), (Names{"root", "second-root"}));
}

TEST_F(PlaneTest, EmptyOrUnknownPlaneGivesNoIterator) {
    for (std::string_view plane : {"", "PowerPlane"}) {
        // The 99 shows that a failed call overwrites the output with zero and doesn't leave the
        // caller's old value there.
        Handle it = 99;
        EXPECT_EQ(reg.createIterator(plane, true, it), platform::kErrorBadArgument) << plane;
        EXPECT_EQ(it, 0u);
    }
}

// Uses a registry of its own, since the shared setup fills both planes. A known plane succeeds
// even when empty, unlike the unknown name above, and its iterator still has to be released.
TEST(PlaneWithoutEntries, KnownPlaneWithNothingInItIsAnEmptyWalk) {
    sim::FaultInjector faults;
    sim::SimRegistry reg(faults);
    Handle it = 0;
    ASSERT_EQ(reg.createIterator("IODeviceTree", true, it), platform::kSuccess);
    EXPECT_EQ(reg.iteratorNext(it), 0u);
    EXPECT_EQ(reg.release(it), platform::kSuccess);
    EXPECT_EQ(reg.live().total(), 0u);
}

TEST_F(PlaneTest, ChangedRegistryInvalidatesUntilResetWhichRestarts) {
    Handle it = 0, other = 0;
    ASSERT_EQ(reg.createIterator("IOService", true, it), platform::kSuccess);
    // A second iterator, made by matching and not by walking, shows that a change invalidates both
    // sorts.
    ASSERT_EQ(reg.getMatchingServices(reg.serviceMatching("Node"), other), platform::kSuccess);
    EXPECT_TRUE(reg.iteratorIsValid(it));
    Handle first = reg.iteratorNext(it);
    Handle second = reg.iteratorNext(it);
    EXPECT_EQ(reg.nodeName(second), "a");

    reg.markChanged();
    EXPECT_FALSE(reg.iteratorIsValid(it));
    EXPECT_FALSE(reg.iteratorIsValid(other));
    // Validity belongs to each iterator: resetting this one leaves the other invalid.
    reg.iteratorReset(it);
    EXPECT_TRUE(reg.iteratorIsValid(it));
    EXPECT_FALSE(reg.iteratorIsValid(other));
    // Two entries were taken before the change, yet the walk gives root and a again: reset goes
    // back to the start, not to the old position.
    EXPECT_EQ(drain(it), (Names{"root", "a", "a1", "b", "b1", "under-dt", "second-root"}));
    EXPECT_EQ(reg.iteratorNext(it), 0u);  // the end stays the end

    // The change doesn't affect ownership. Entry handles from before it, and the iterator that was
    // never reset, are still given back normally.
    for (Handle h : {first, second, it, other}) EXPECT_EQ(reg.release(h), platform::kSuccess);
}

TEST_F(PlaneTest, EntryAddedLaterIsSeenAfterReset) {
    Handle walk = 0, found = 0;
    ASSERT_EQ(reg.createIterator("IOService", true, walk), platform::kSuccess);
    // No entry has this class yet. A search that finds nothing still succeeds and gives an
    // iterator, which can find matches after a later reset.
    ASSERT_EQ(reg.getMatchingServices(reg.serviceMatching("Late"), found), platform::kSuccess);
    add("late", "Late", "a");
    EXPECT_FALSE(reg.iteratorIsValid(walk));
    EXPECT_FALSE(reg.iteratorIsValid(found));
    // The late entry exists by now, but the iterator doesn't show it until the reset makes it
    // search again.
    EXPECT_EQ(drain(found), Names{});

    reg.iteratorReset(walk);
    reg.iteratorReset(found);
    // late was added last but is walked right after a1, since it is the second child of a.
    EXPECT_EQ(drain(walk), (Names{"root", "a", "a1", "late", "b", "b1", "under-dt", "second-root"}));
    EXPECT_EQ(drain(found), (Names{"late"}));
    EXPECT_EQ(reg.release(walk), platform::kSuccess);
    EXPECT_EQ(reg.release(found), platform::kSuccess);
}

TEST_F(PlaneTest, IteratorCallsOnOtherHandlesDoNothing) {
    Handle entry = service("Root");
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(reg.iteratorNext(entry), 0u);
    EXPECT_FALSE(reg.iteratorIsValid(entry));
    reg.iteratorReset(entry);
    EXPECT_FALSE(reg.iteratorIsValid(0));
    // The count is still one: iteratorNext on an entry handle acquired nothing, and the reset
    // didn't disturb it.
    EXPECT_EQ(reg.live().entries, 1u);
    EXPECT_EQ(reg.release(entry), platform::kSuccess);
}

// The service chain is nand, hub, bridge. "shared" sits on both ancestors with different values,
// so a search result tells which was reached first. orphan has a parent in the device tree only.
class PropertyTest : public RegistryTest {
protected:
    void SetUp() override {
        add("bridge", "Bridge", "", {"IOService"},
            pv::Dictionary({{"Controller Characteristics", pv::Dictionary({{"num-bus", pv::I32(2)}})},
                            {"shared", pv::String("bridge")}}));
        add("hub", "Hub", "bridge", {"IOService"}, pv::Dictionary({{"shared", pv::String("hub")}}));
        add("nand", "Controller", "hub", {"IOService"}, pv::Dictionary({{"Serial Number", pv::String("C07X")}}));
        add("dt-parent", "DT", "", {"IODeviceTree"}, pv::Dictionary({{"far", pv::I32(1)}}));
        add("orphan", "Orphan", "dt-parent");
    }
};

TEST_F(PropertyTest, CopyPropertyGivesTheStoredValueOrNone) {
    Handle nand = service("Controller");
    ASSERT_NE(nand, 0u);
    EXPECT_EQ(reg.copyProperty(nand, "Serial Number"), pv::String("C07X"));
    EXPECT_TRUE(reg.copyProperty(nand, "shared").isNone());  // parents are not looked at

    // setProperty takes the entry's id, not a handle. The handle already held sees the new value,
    // and storing an empty value removes the property.
    ASSERT_TRUE(reg.setProperty("nand", "Serial Number", pv::String("NEW")));
    EXPECT_EQ(reg.copyProperty(nand, "Serial Number"), pv::String("NEW"));
    ASSERT_TRUE(reg.setProperty("nand", "Serial Number", pv::Value()));
    EXPECT_TRUE(reg.copyProperty(nand, "Serial Number").isNone());
    EXPECT_FALSE(reg.setProperty("nobody", "x", pv::I32(1)));

    EXPECT_EQ(reg.release(nand), platform::kSuccess);
    EXPECT_TRUE(reg.copyProperty(nand, "Serial Number").isNone());  // released handle
}

TEST_F(PropertyTest, SearchWalksTheEntryThenItsParentsInThePlane) {
    Handle nand = service("Controller");
    Handle orphan = service("Orphan");
    ASSERT_NE(nand, 0u);
    ASSERT_NE(orphan, 0u);
    const auto characteristics = pv::Dictionary({{"num-bus", pv::I32(2)}});
    // Found two levels up, on bridge, after nand and hub had no such property.
    EXPECT_EQ(reg.searchProperty(nand, "IOService", "Controller Characteristics", true), characteristics);
    EXPECT_EQ(reg.searchProperty(nand, "IOService", "shared", true), pv::String("hub"));  // nearest first
    EXPECT_EQ(reg.searchProperty(nand, "IOService", "Serial Number", false), pv::String("C07X"));
    // Without the recursive flag the search stays at nand, although hub has the property.
    EXPECT_TRUE(reg.searchProperty(nand, "IOService", "shared", false).isNone());
    EXPECT_TRUE(reg.searchProperty(nand, "IOService", "absent", true).isNone());
    // The parent is not a service, so the search ends at the entry.
    EXPECT_TRUE(reg.searchProperty(orphan, "IOService", "far", true).isNone());
    // The empty plane name gives nothing, though the same search in the service plane finds the
    // value on hub.
    EXPECT_TRUE(reg.searchProperty(nand, "", "shared", true).isNone());
    EXPECT_EQ(reg.release(nand), platform::kSuccess);
    EXPECT_EQ(reg.release(orphan), platform::kSuccess);
}

}  // namespace
}  // namespace registry_test
