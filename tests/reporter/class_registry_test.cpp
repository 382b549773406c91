/*
 * Checks how the class registry stores names, tells reporters from other classes and makes
 * instances. One test reads the process-wide shared registry; the others build their own, which
 * already holds ComponentBase, so they can add and remove names without affecting each other. The
 * exact type of a created object shows which class a name led to, and a construction counter shows
 * whether a class was instantiated at all.
 */
#include "reporter/class_registry.hpp"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "reporter/component_base.hpp"

namespace {

struct ComponentFirst : diag::ComponentBase {
    bool isPresent() override { return true; }
};
struct ComponentSecond : diag::ComponentBase {};

// Has no reporter base, so it can be registered but not created as a reporter.
struct NotAReporter {
    NotAReporter() { ++constructed; }
    static inline int constructed = 0;
};

TEST(ClassRegistry, SharedRegistryKnowsComponentBaseAsAReporter) {
    diag::ClassRegistry& registry = diag::ClassRegistry::shared();
    ASSERT_FALSE(registry.classNames().empty());
    EXPECT_EQ(registry.classNames().front(), "ComponentBase");
    EXPECT_TRUE(registry.conformsToRHReporter("ComponentBase"));
    const auto instance = registry.createReporter("ComponentBase");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(typeid(*instance), typeid(diag::ComponentBase));
    // The first instance is still held, so a different pointer really means a new object and not a
    // reused address.
    EXPECT_NE(registry.createReporter("ComponentBase"), instance);
}

TEST(ClassRegistry, KeepsRegistrationOrderAndTheFirstClassOfAName) {
    diag::ClassRegistry registry;
    EXPECT_TRUE(registry.registerClass<ComponentSecond>("ComponentSecond"));
    EXPECT_TRUE(registry.registerClass<NotAReporter>("NotAReporter"));
    EXPECT_TRUE(registry.registerClass<ComponentFirst>("ComponentFirst"));
    // The name is taken, so the second class is refused; the typeid check below shows that the
    // first one stayed.
    EXPECT_FALSE(registry.registerClass<ComponentSecond>("ComponentFirst"));

    EXPECT_EQ(registry.classNames(),
              (std::vector<std::string>{"ComponentBase", "ComponentSecond", "NotAReporter", "ComponentFirst"}));
    EXPECT_EQ(registry.reporterClassNames(),
              (std::vector<std::string>{"ComponentBase", "ComponentSecond", "ComponentFirst"}));
    const auto first = registry.createReporter("ComponentFirst");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), typeid(ComponentFirst));

    // A removed name is gone; the others keep their order and stay found.
    EXPECT_TRUE(registry.remove("ComponentSecond"));
    EXPECT_FALSE(registry.remove("ComponentSecond"));
    EXPECT_EQ(registry.classNames(), (std::vector<std::string>{"ComponentBase", "NotAReporter", "ComponentFirst"}));
    EXPECT_FALSE(registry.contains("ComponentSecond"));
    // ComponentFirst was registered after the removed class, so it would be the one lost if
    // lookups still went by old positions.
    ASSERT_NE(registry.createReporter("ComponentFirst"), nullptr);
    EXPECT_TRUE(registry.registerClass<ComponentSecond>("ComponentSecond"));
    // Registering a removed name again puts it last, not back in its old place.
    EXPECT_EQ(registry.classNames().back(), "ComponentSecond");
}

TEST(ClassRegistry, AClassThatDoesNotConformIsNeverCreatedAsAReporter) {
    diag::ClassRegistry registry;
    ASSERT_TRUE(registry.registerClass<NotAReporter>("NotAReporter"));
    EXPECT_TRUE(registry.contains("NotAReporter"));
    EXPECT_FALSE(registry.conformsToRHReporter("NotAReporter"));
    EXPECT_EQ(registry.createReporter("NotAReporter"), nullptr);
    // The counter is static and not reset, so a test that creates a NotAReporter earlier in the
    // same process would break this count.
    EXPECT_EQ(NotAReporter::constructed, 0);
    // Its plain initialiser is still there for whoever wants the object itself.
    EXPECT_NE(registry.create("NotAReporter"), nullptr);
    EXPECT_EQ(NotAReporter::constructed, 1);
}

TEST(ClassRegistry, UnknownNamesAndUnusableEntriesFindNothing) {
    diag::ClassRegistry registry;
    // Near misses of the one registered name: empty, a prefix, other case and a trailing space.
    // Lookup has to be exact.
    for (const char* name : {"", "Component", "componentbase", "ComponentBase "}) {
        EXPECT_FALSE(registry.contains(name)) << '"' << name << '"';
        EXPECT_FALSE(registry.conformsToRHReporter(name));
        EXPECT_EQ(registry.createReporter(name), nullptr);
        EXPECT_EQ(registry.create(name), nullptr);
    }

    // The first entry has an initialiser but no name, the second a name but no initialiser. Both
    // are refused and leave the list as it was.
    diag::ClassEntry unnamed;
    unnamed.createReporter = [] { return std::make_shared<ComponentFirst>(); };
    EXPECT_FALSE(registry.add(unnamed));
    diag::ClassEntry noInitialiser;
    noInitialiser.name = "ComponentEmpty";
    EXPECT_FALSE(registry.add(noInitialiser));
    EXPECT_EQ(registry.classNames(), std::vector<std::string>{"ComponentBase"});
}

}  // namespace
