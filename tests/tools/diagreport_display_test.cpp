// `diagreport Display` on the default device: an HDMI TV at 3840 x 2160,
// 60 frames per second, eight output channels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

// Runs diagreport for the display of the default device and checks the whole attribute list in
// order, a few values with their number types, and the log. The assertions up to the report count
// stop the test early, because the later lines index into the parsed document.
TEST(DiagreportDisplay, DefaultDeviceReportsItsTelevision) {
    const tooltest::TempDir state;
    const tooltest::ToolRun r =
        tooltest::runTool(DIAG_TOOL_DIAGREPORT, {"--state", state.path(), "--format", "typed", "-v", "Display"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const diag::Result<pv::Value> doc = pv::fromJson(r.out);
    ASSERT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
    ASSERT_EQ(doc.value().get("reports").count(), 1u);
    const pv::Value report = doc.value().get("reports").at(0);
    EXPECT_EQ(report.get("reporter"), pv::String("ComponentDisplay"));
    EXPECT_EQ(report.get("present"), pv::Bool(true));

    const pv::Value attributes = report.get("attributes");
    EXPECT_EQ(attributes.keys(),
              (std::vector<std::string>{"productID", "manufacturerPNPID", "product", "physicalAddress",
                                        "weekOfManufacture", "yearOfManufacture", "width", "height", "refreshRate",
                                        "scanRate", "audioOutputFormatPreference", "maximumInputNumberOfChannels",
                                        "maximumOutputNumberOfChannels"}));
    EXPECT_EQ(attributes.get("product"), pv::String("QLX UHD TV"));
    EXPECT_EQ(attributes.get("physicalAddress"), pv::String("1.0.0.0"));
    EXPECT_EQ(attributes.get("width"), pv::U64(3840));
    EXPECT_EQ(attributes.get("height"), pv::U64(2160));
    // The number types differ on purpose: width and height are unsigned 64-bit, the scan rate
    // signed 32-bit and the channel count signed 64-bit.
    EXPECT_EQ(attributes.get("scanRate"), pv::I32(60));
    EXPECT_EQ(attributes.get("audioOutputFormatPreference"), pv::String("AutoDetect"));
    EXPECT_EQ(attributes.get("maximumOutputNumberOfChannels"), pv::I64(8));
    // At a single -v the one expected line is the running line, so an added message at that level
    // breaks this.
    EXPECT_EQ(tooltest::lines(r.err), (std::vector<std::string>{"diag[6] default: Running [ComponentDisplay]"}));
}

}  // namespace
