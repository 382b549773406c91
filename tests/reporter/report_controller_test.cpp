/*
 * Follows a ReportController from an identity to the reporter it picks, and on to the presence and
 * attributes it passes through. The fixture fills the shared class registry with recording
 * reporters; the controller looks a class up there during setupWithContext, so the identity has to
 * be set first. The recorders count the calls they get and keep the values passed in, while the
 * device's log shows which class was run and when. Because the registry outlives a test, the
 * fixture takes its names out again.
 */
#include "reporter/report_controller.hpp"

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log_format.hpp"
#include "reporter/class_registry.hpp"
#include "reporter/component_base.hpp"
#include "support/sim_fixture.hpp"

namespace {

using diag::RHComponentIdentity;

// A reporter that records what the controller sends it. setupWithContext also
// writes a line of its own, so that tests can see when it ran.
class RecordingReporter : public diag::ComponentBase {
public:
    RecordingReporter(std::string name, bool present) : name(std::move(name)), present(present) {}

    void setupWithContext(const pv::Value& context) override {
        ++setups;
        lastContext = context;
        // The text starts with "setup" and not "Running", so runningLines leaves it out and the
        // order of the two lines can be checked.
        platform::diagLog(kRecorderCategory, platform::DiagLevel::Debug, "setup %@", name);
    }
    bool isPresent() override {
        ++presenceQueries;
        return present;
    }
    void populateAttributes(pv::Value& attributes) override {
        ++populations;
        // The value is kept before the key is added, and tests compare it with sameObject to see
        // that the caller's own dictionary came through.
        lastAttributes = attributes;
        attributes.set("reportedBy", pv::String(name));
    }

    static constexpr int kRecorderCategory = 42;
    std::string name;
    bool present;
    int setups = 0;
    int presenceQueries = 0;
    int populations = 0;
    pv::Value lastContext;
    pv::Value lastAttributes;
};

// Registered under a reporter's name but not a reporter.
struct ComponentGhost : diag::RHReporterController {
    // Counts constructions, so a test can prove that the controller did not even create one.
    ComponentGhost() { ++constructed; }
    static inline int constructed = 0;
};

void registerRecorder(const std::string& name, bool present) {
    // The entry is filled by hand because RecordingReporter needs constructor arguments. The
    // lambda captures them by value, since the registry calls it long after this function has
    // returned.
    diag::ClassEntry entry;
    entry.name = name;
    entry.createReporter = [name, present] { return std::make_shared<RecordingReporter>(name, present); };
    // A fatal failure leaves only this helper, so SetUp would go on with the next name.
    ASSERT_TRUE(diag::ClassRegistry::shared().add(std::move(entry))) << name;
}

class ReportControllerTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // Fan is the only recorder that is not present. ComponentSystem is also the start of
        // ComponentSystemBase, so a lookup by prefix could pick the wrong one. ComponentBase needs
        // no entry, as the registry already has it.
        registerRecorder("ComponentFan", false);
        registerRecorder("ComponentSensorTemperature", true);
        registerRecorder("ComponentSystem", true);
        registerRecorder("ComponentSystemBase", true);
        registerRecorder("ComponentStorage", true);
        diag::ClassRegistry::shared().registerClass<ComponentGhost>("ComponentGhost");
    }
    // The shared registry is left as the test found it.
    void TearDown() override {
        // Keep this list in step with SetUp. The registry refuses a name it already holds, so a
        // recorder left behind would make the next test's registration fail.
        for (const char* name : {"ComponentFan", "ComponentSensorTemperature", "ComponentSystem", "ComponentSystemBase",
                                 "ComponentStorage", "ComponentGhost"}) {
            diag::ClassRegistry::shared().remove(name);
        }
        SimTest::TearDown();
    }

    static std::shared_ptr<RecordingReporter> recorder(const diag::ReportController& controller) {
        // Gives null both when there is no component and when it is a plain ComponentBase, so a
        // test for ComponentBase must look at component() itself.
        return std::dynamic_pointer_cast<RecordingReporter>(controller.component());
    }

    std::vector<std::string> runningLines() {
        std::vector<std::string> texts;
        for (const sim::LogLine& line : device.logs().lines()) {
            if (line.text.starts_with("Running")) texts.push_back(line.text);
        }
        return texts;
    }

    void setUp(diag::ReportController& controller, std::optional<RHComponentIdentity> identity) {
        controller.setComponentIdentity(std::move(identity));
        controller.setupWithContext(pv::Dictionary());
    }
};

TEST_F(ReportControllerTest, IdentityNamesTheReporterClass) {
    struct Case {
        std::optional<RHComponentIdentity> identity;
        const char* chosen;  // nullptr: nothing is chosen
    };
    // The class name is "Component", then the type, then the identifier: Sensor and Temperature
    // give ComponentSensorTemperature. An empty part adds nothing, so an empty type with Fan still
    // finds ComponentFan, but a type that is not set chooses nothing, whatever the identifier.
    // Case counts, so fan finds no class.
    const Case cases[] = {
        {RHComponentIdentity{"Fan", std::nullopt}, "ComponentFan"},
        {RHComponentIdentity{"Sensor", "Temperature"}, "ComponentSensorTemperature"},
        {RHComponentIdentity{"System", std::nullopt}, "ComponentSystem"},
        {RHComponentIdentity{"System", "Base"}, "ComponentSystemBase"},
        {RHComponentIdentity{"Fan", ""}, "ComponentFan"},
        {RHComponentIdentity{"", "Fan"}, "ComponentFan"},
        {RHComponentIdentity{"Base", std::nullopt}, "ComponentBase"},
        {RHComponentIdentity{"Sensor", std::nullopt}, nullptr},
        {RHComponentIdentity{"Toaster", "Oven"}, nullptr},
        {RHComponentIdentity{"fan", std::nullopt}, nullptr},
        {RHComponentIdentity{std::nullopt, "Fan"}, nullptr},
        {RHComponentIdentity{std::nullopt, std::nullopt}, nullptr},
        {std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = c.identity ? c.identity->type.value_or("<no type>") + "/" +
                                                   c.identity->identifier.value_or("<no identifier>")
                                             : "<no identity>";
        SCOPED_TRACE(label);
        // The controller is new for each case but the log is shared, so it is cleared to keep
        // earlier Running lines out of the counts.
        device.logs().clear();
        diag::ReportController controller;
        setUp(controller, c.identity);

        // An identity that matches no class leaves no component and logs no Running line.
        if (c.chosen == nullptr) {
            EXPECT_EQ(controller.component(), nullptr);
            EXPECT_TRUE(runningLines().empty());
            continue;
        }
        ASSERT_NE(controller.component(), nullptr);
        // ComponentBase is the real class and not a recorder, so it has no recorded name and is
        // known by its exact type.
        if (std::string(c.chosen) == "ComponentBase") {
            EXPECT_EQ(typeid(*controller.component()), typeid(diag::ComponentBase));
        } else {
            ASSERT_NE(recorder(controller), nullptr);
            EXPECT_EQ(recorder(controller)->name, c.chosen);
        }
        EXPECT_LOG_COUNT(device, "diag", 6, "default", std::string("Running [") + c.chosen + "]", 1);
        EXPECT_EQ(runningLines().size(), 1u);
    }
}

TEST_F(ReportControllerTest, SetupForwardsTheContextThenLogsRunning) {
    diag::ReportController controller;
    controller.setComponentIdentity(RHComponentIdentity{"Sensor", "Temperature"});
    const pv::Value context = pv::Dictionary({{"opaque", pv::I32(1)}});
    controller.setupWithContext(context);

    const auto reporter = recorder(controller);
    ASSERT_NE(reporter, nullptr);
    EXPECT_EQ(reporter->setups, 1);
    // The same object has to arrive, not just an equal one.
    EXPECT_TRUE(reporter->lastContext.sameObject(context));

    const auto& lines = device.logs().lines();
    // Exactly two lines, the reporter's own first: it was set up with the context before the
    // controller logged that it is running.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "setup ComponentSensorTemperature");
    EXPECT_EQ(lines[1].channel, "diag");
    EXPECT_EQ(lines[1].category, 6);
    EXPECT_EQ(lines[1].level, "default");
    EXPECT_EQ(lines[1].text, "Running [ComponentSensorTemperature]");
}

TEST_F(ReportControllerTest, PresenceAndAttributesComeFromTheComponent) {
    // One present and one absent reporter, so an answer fixed in the controller would fail for one
    // of them.
    for (const auto& [type, present] : {std::pair{"Storage", true}, std::pair{"Fan", false}}) {
        SCOPED_TRACE(type);
        diag::ReportController controller;
        setUp(controller, RHComponentIdentity{type, std::nullopt});
        EXPECT_EQ(controller.isPresent(), present);

        pv::Value attributes = pv::Dictionary({{"hostKey", pv::I32(7)}});
        controller.populateAttributes(attributes);
        const auto reporter = recorder(controller);
        ASSERT_NE(reporter, nullptr);
        EXPECT_EQ(reporter->presenceQueries, 1);
        // Fan is not present and still gets its populateAttributes call: the controller does not
        // make one depend on the other. The single presence query above shows that populating does
        // not ask again.
        EXPECT_EQ(reporter->populations, 1);
        EXPECT_TRUE(reporter->lastAttributes.sameObject(attributes));
        // The controller adds, removes and checks nothing of its own.
        EXPECT_EQ(attributes, pv::Dictionary({{"hostKey", pv::I32(7)},
                                              {"reportedBy", pv::String(std::string("Component") + type)}}));
    }
}

TEST_F(ReportControllerTest, WithoutAComponentNothingIsPresentOrAdded) {
    // Three ways to have nothing to report: no setup yet, an identity without a class, and a plain
    // ComponentBase, which does become the component but is not present and adds nothing.
    diag::ReportController beforeSetup;
    diag::ReportController unmatched;
    setUp(unmatched, RHComponentIdentity{"Toaster", std::nullopt});
    diag::ReportController base;
    setUp(base, RHComponentIdentity{"Base", std::nullopt});

    for (diag::ReportController* controller : {&beforeSetup, &unmatched, &base}) {
        EXPECT_FALSE(controller->isPresent());
        // The null entry must survive as it is, so dropping nulls would show as a difference.
        pv::Value attributes = pv::Dictionary({{"hostKey", pv::Null()}});
        controller->populateAttributes(attributes);
        EXPECT_EQ(attributes, pv::Dictionary({{"hostKey", pv::Null()}}));
    }
    // Only the third controller found a class, so it alone logged.
    EXPECT_EQ(runningLines(), std::vector<std::string>{"Running [ComponentBase]"});
}

TEST_F(ReportControllerTest, ASecondSetupReplacesTheComponentOnlyWhenItFindsAClass) {
    diag::ReportController controller;
    setUp(controller, RHComponentIdentity{"Fan", std::nullopt});
    const auto fan = recorder(controller);
    ASSERT_NE(fan, nullptr);

    setUp(controller, RHComponentIdentity{"Toaster", std::nullopt});
    // The failed lookup keeps the earlier component and does not set it up a second time.
    EXPECT_EQ(controller.component(), fan);
    EXPECT_EQ(fan->setups, 1);

    setUp(controller, RHComponentIdentity{"Storage", std::nullopt});
    const auto storage = recorder(controller);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->name, "ComponentStorage");
    EXPECT_TRUE(controller.isPresent());
    // After the replacement the presence question went to the storage reporter alone.
    EXPECT_EQ(fan->presenceQueries, 0);

    // The same identity again still gives a fresh instance.
    setUp(controller, RHComponentIdentity{"Storage", std::nullopt});
    // The old reporter is still held here, so a different pointer cannot be a reused address.
    EXPECT_NE(controller.component(), storage);
    // Three lines for four setups: the one for Toaster found no class and logged nothing.
    EXPECT_EQ(runningLines(), (std::vector<std::string>{"Running [ComponentFan]", "Running [ComponentStorage]",
                                                        "Running [ComponentStorage]"}));
}

TEST_F(ReportControllerTest, AClassThatIsNotAReporterIsNeverChosen) {
    // Proves that the name is registered, so the refusal below comes from the class not being a
    // reporter and not from an unknown name.
    ASSERT_TRUE(diag::ClassRegistry::shared().contains("ComponentGhost"));
    diag::ReportController controller;
    setUp(controller, RHComponentIdentity{"Fan", std::nullopt});
    const auto fan = controller.component();

    setUp(controller, RHComponentIdentity{"Ghost", std::nullopt});
    EXPECT_EQ(ComponentGhost::constructed, 0);
    // Ghost is treated like an unknown name: the Fan component stays in place and no second
    // Running line appears.
    EXPECT_EQ(controller.component(), fan);
    EXPECT_EQ(runningLines(), std::vector<std::string>{"Running [ComponentFan]"});
}

}  // namespace
