// `diagreport` on the default device for the sensor, fan, Wi-Fi, Bluetooth,
// board and audio components: presence, the attribute keys in order, and the
// log lines of each run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using Lines = std::vector<std::string>;
using Keys = std::vector<std::string>;

// Runs diagreport for one component at a time on the default device and checks what is reported
// and logged. run() starts the tool with its own state directory, parses the typed JSON and
// returns the single report with the lines of standard error; the tests then compare presence,
// attribute keys in order, chosen values and, except for the board, the log.
struct Report {
    pv::Value report;
    Lines log;
};

// One component in typed JSON, so that number types can be checked.
Report run(const std::string& component) {
    const tooltest::TempDir state;
    // The doubled -v matters for Bluetooth, whose expected log holds a debug line besides the
    // running line.
    const tooltest::ToolRun r =
        tooltest::runTool(DIAG_TOOL_DIAGREPORT, {"--state", state.path(), "--format", "typed", "-vv", component});
    // These are EXPECT checks because ASSERT cannot be used in a function that returns a value.
    // After a failure valueOr supplies a blank value, so the test goes on and reports more.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const diag::Result<pv::Value> doc = pv::fromJson(r.out);
    EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
    EXPECT_EQ(doc.valueOr(pv::Value()).get("reports").count(), 1u) << r.out;
    return {doc.valueOr(pv::Value()).get("reports").at(0), tooltest::lines(r.err)};
}

TEST(DiagreportDevices, SensorTemperature) {
    const Report r = run("Sensor:Temperature");
    EXPECT_EQ(r.report.get("reporter"), pv::String("ComponentSensorTemperature"));
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    const pv::Value attributes = r.report.get("attributes");
    EXPECT_EQ(attributes.keys(), (Keys{"TCPU", "TSOC", "TNND"}));
    // Typed values compare by kind as well as number: the temperature is a double and the fan
    // speed below an unsigned integer.
    EXPECT_EQ(attributes.get("TCPU"), pv::F64(41.5));
    EXPECT_EQ(r.log, (Lines{"diag[6] default: Running [ComponentSensorTemperature]"}));
}

TEST(DiagreportDevices, Fan) {
    const Report r = run("Fan");
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    EXPECT_EQ(r.report.get("attributes").keys(), (Keys{"currentSpeed"}));
    EXPECT_EQ(r.report.get("attributes").get("currentSpeed"), pv::U64(1800));
    EXPECT_EQ(r.log, (Lines{"diag[6] default: Running [ComponentFan]"}));
}

TEST(DiagreportDevices, WiFi) {
    const Report r = run("WiFi");
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    // The address comes before the serial number; the comparison of keys is sensitive to order.
    EXPECT_EQ(r.report.get("attributes").keys(), (Keys{"wifiAddress", "serialNumber"}));
    EXPECT_EQ(r.report.get("attributes").get("wifiAddress"), pv::String("a4:83:e7:2c:51:9d"));
    EXPECT_EQ(r.log, (Lines{"diag[6] default: Running [ComponentWiFi]"}));
}

TEST(DiagreportDevices, Bluetooth) {
    const Report r = run("Bluetooth");
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    EXPECT_EQ(r.report.get("attributes").keys(), (Keys{"bluetoothAddress"}));
    EXPECT_EQ(r.report.get("attributes").get("bluetoothAddress"), pv::String("a4:83:e7:2c:51:9e"));
    EXPECT_EQ(r.log, (Lines{"diag[6] default: Running [ComponentBluetooth]", "diag[6] debug: bluetooth found."}));
}

TEST(DiagreportDevices, MLB) {
    const Report r = run("MLB");
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    EXPECT_EQ(r.report.get("attributes").keys(), (Keys{"serialNumber"}));
    EXPECT_EQ(r.report.get("attributes").get("serialNumber"), pv::String("C0264210A2LQ6P1AB"));
}

TEST(DiagreportDevices, Audio) {
    const Report r = run("Audio");
    EXPECT_EQ(r.report.get("reporter"), pv::String("ComponentAudio"));
    EXPECT_EQ(r.report.get("present"), pv::Bool(true));
    // Audio is present yet has no attributes, so an empty dictionary must not be taken for a
    // missing component.
    EXPECT_EQ(r.report.get("attributes").count(), 0u);
    EXPECT_EQ(r.log, (Lines{"diag[6] default: Running [ComponentAudio]"}));
}

}  // namespace
