// The Bluetooth reporter: presence by either device-tree node name, asked in
// order, and its address.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_bluetooth.hpp"
#include "support/sim_fixture.hpp"

namespace {

// A device-tree "name": the text and a zero byte.
pv::Value nodeName(const char* text) { return pv::Data(std::vector<std::uint8_t>(text, text + std::strlen(text) + 1)); }

class Bluetooth : public SimTest {
protected:
    diag::ComponentBluetooth reporter;
};

TEST_F(Bluetooth, PresenceAsksBluetoothThenVellinBt) {
    struct Case {
        const char* label;
        std::vector<const char*> nodes;
        bool present;
        // The whole log in order. When both nodes exist, only the first question is logged,
        // because the search stops at the first hit.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"bluetooth node", {"bluetooth", "vellin-bt"}, true, {"bluetooth found."}},
        {"vellin-bt node only", {"vellin-bt"}, true, {"bluetooth not found.", "vellin-bt found."}},
        {"a longer name is another name", {"bluetooth2"}, false, {"bluetooth not found.", "vellin-bt not found."}},
        {"neither", {}, false, {"bluetooth not found.", "vellin-bt not found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sim::Device local;
        local.install();
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            sim::EntryDescriptor descriptor;
            descriptor.id = "node" + std::to_string(i);
            // The zero byte belongs to the value, so "bluetooth" is stored as 10 bytes. The
            // comparison covers the whole name, which is why "bluetooth2" does not match.
            descriptor.properties = pv::Dictionary({{"name", nodeName(c.nodes[i])}});
            ASSERT_TRUE(local.registry().addEntry(std::move(descriptor)));
        }
        EXPECT_EQ(reporter.isPresent(), c.present);
        std::vector<std::string> lines;
        for (const sim::LogLine& line : local.logs().lines()) {
            // Even "not found" is a debug line here, since a missing first name is a normal step
            // on the way to the second.
            EXPECT_EQ(line.level, "debug") << line.text;
            EXPECT_EQ(line.category, 6) << line.text;
            lines.push_back(line.text);
        }
        // Comparing the vectors checks the order of the questions and that nothing else was
        // logged.
        EXPECT_EQ(lines, c.lines);
        expectNoLeftoverHandles(local);
    }
    // The cases installed devices of their own, so the fixture's device must be put back.
    device.install();
}

TEST_F(Bluetooth, AddressOrNull) {
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    // The key is stored even without an answer, so readers must expect a null value rather than a
    // missing key.
    EXPECT_EQ(attributes.keys(), std::vector<std::string>{"bluetoothAddress"});
    EXPECT_TRUE(attributes.get("bluetoothAddress").isNull());

    device.setAnswer("BluetoothAddress", pv::String("a4:83:e7:2c:51:9e"));
    // Filling the same dictionary again replaces the null from the first call.
    reporter.populateAttributes(attributes);
    EXPECT_EQ(attributes.get("bluetoothAddress").str(), "a4:83:e7:2c:51:9e");
}

}  // namespace
