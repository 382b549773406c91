// Every reporter, driven through the ReportController as the host drives it,
// with each of its platform calls failing in turn.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "components/component_classes.hpp"
#include "reliability/fault_sweep.hpp"
#include "reliability/result_checks.hpp"
#include "reporter/host_calls.hpp"

namespace {

// The host's three calls, in order, whatever isPresent answers.
pv::Value report(std::string_view type, std::optional<std::string> identifier) {
    diag::registerComponentClasses();
    const diag::HostCallsResult calls =
        diag::makeHostCalls(diag::RHComponentIdentity{std::string(type), std::move(identifier)});
    return pv::Dictionary({
        {"reporter", pv::Bool(calls.hasReporter)},
        {"present", pv::Bool(calls.present)},
        {"attributes", calls.attributes},
    });
}

// A faulted report keeps to the attributes of the report without faults: a
// value that cannot be read is left out or stored as null, never replaced by
// something else's key.
struct Reporter {
    bool reportsAttributes = true;  // false: presence only
    bool alwaysPresent = false;     // present whatever fails
};

sweep::Problems checkReport(const pv::Value& r, const sweep::Expected& e, Reporter kind) {
    if (sweep::Problems found = sweep::isDictionary(r); !found.none()) return found;
    if (!r.get("reporter").asBool()) return sweep::problem("no reporter was created");
    const pv::Value attributes = r.get("attributes");
    if (sweep::Problems found = sweep::isDictionary(attributes, "the attributes"); !found.none()) return found;
    if (!e.faulted) {
        sweep::Problems problems;
        if (!r.get("present").asBool()) problems.add("the default device's component is not present");
        if (kind.reportsAttributes && attributes.count() == 0) problems.add("no attributes");
        return problems;
    }
    if (kind.alwaysPresent && !r.get("present").asBool()) return sweep::problem("not present");
    const pv::Value full = e.baseline.get("attributes");
    sweep::Problems problems = sweep::keysWithin(
        attributes, [&](std::string_view key) { return full.contains(key); }, "the attributes");
    // A value that could not be read is null (or left out), never one of another kind.
    for (const auto& [key, value] : attributes.entries()) {
        const pv::Value expected = full.get(key);
        if (expected && !value.isNull() && value.kind() != expected.kind()) {
            problems.add("\"" + key + "\" is " + value.describe() + ", where the report without faults has " +
                         expected.describe());
        }
    }
    return problems;
}

void expectSoundSweep(std::string name, std::string_view type, std::optional<std::string> identifier = {},
                      Reporter kind = {}) {
    const sweep::EntryPoint entry{std::move(name),
                                  [=] { return report(type, identifier); },
                                  [=](const pv::Value& r, const sweep::Expected& e) { return checkReport(r, e, kind); },
                                  {},
                                  {}};
    const sweep::SweepResult result = sweep::runSweep(entry);
    EXPECT_GT(result.calls, 0u) << entry.name << " made no platform call to fail";
    EXPECT_TRUE(result.failures.empty()) << entry.name << ": " << result.failures.size() << " of " << result.runs
                                         << " faulted runs failed:\n"
                                         << sweep::describeFailures(result);
}

constexpr Reporter kAlwaysPresent{.alwaysPresent = true};

TEST(ReporterSweep, ComponentSystem) { expectSoundSweep("ComponentSystem", "System", {}, kAlwaysPresent); }
TEST(ReporterSweep, ComponentStorage) { expectSoundSweep("ComponentStorage", "Storage", {}, kAlwaysPresent); }
TEST(ReporterSweep, ComponentDisplay) { expectSoundSweep("ComponentDisplay", "Display"); }
TEST(ReporterSweep, ComponentSensorTemperature) {
    expectSoundSweep("ComponentSensorTemperature", "Sensor", "Temperature");
}
TEST(ReporterSweep, ComponentFan) { expectSoundSweep("ComponentFan", "Fan"); }
TEST(ReporterSweep, ComponentWiFi) { expectSoundSweep("ComponentWiFi", "WiFi"); }
TEST(ReporterSweep, ComponentBluetooth) { expectSoundSweep("ComponentBluetooth", "Bluetooth"); }
TEST(ReporterSweep, ComponentMLB) { expectSoundSweep("ComponentMLB", "MLB"); }
// Presence only: the audio reporter adds no attributes.
TEST(ReporterSweep, ComponentAudio) { expectSoundSweep("ComponentAudio", "Audio", {}, {.reportsAttributes = false}); }

}  // namespace
