// The display reporter on simulated devices: the thirteen attributes in order,
// the AV sink found by its location, the scan-rate rounding, the audio format
// names, the presence tests, and what is stored when a service is missing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_display.hpp"
#include "components/physical_address.hpp"
#include "platform/sim/sim_av_output.hpp"
#include "platform/sim/sim_framebuffer.hpp"
#include "support/sim_fixture.hpp"

namespace {

using Keys = std::vector<std::string>;

// Tests compare this list with keys() element by element, so a change in the order the reporter
// stores its attributes fails them as much as a missing key does.
const Keys kAttributeKeys = {
    "productID",
    "manufacturerPNPID",
    "product",
    "physicalAddress",
    "weekOfManufacture",
    "yearOfManufacture",
    "width",
    "height",
    "refreshRate",
    "scanRate",
    "audioOutputFormatPreference",
    "maximumInputNumberOfChannels",
    "maximumOutputNumberOfChannels",
};
// The first six keys are the ones read from the AV sink. A key inserted among them above shifts
// this cut, and the list must stay below kAttributeKeys because it is initialised from it.
const Keys kSinkKeys(kAttributeKeys.begin(), kAttributeKeys.begin() + 6);

pv::Value bytes(std::vector<std::uint8_t> b) { return pv::Data(std::move(b)); }

pv::Value attributesOf(diag::ComponentDisplay& reporter) {
    pv::Value attributes = pv::Dictionary();
    reporter.populateAttributes(attributes);
    return attributes;
}

// Counts exact matches in the trace recorded so far. Tests switch tracing on first, and nothing
// here clears the trace, so a later count still includes the earlier calls.
std::size_t traced(sim::Device& device, std::string_view call) {
    const auto& trace = device.faults().trace;
    return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), call));
}

class DisplayReporter : public SimTest {
protected:
    void TearDown() override {
        // References hold registry entries, so the handle check sees a leak
        // as well; this names it.
        EXPECT_EQ(avOutput().liveReferences(), 0u) << "AV service references left live";
        SimTest::TearDown();
    }

    // The cast is to a reference, so a platform with another AV output type throws std::bad_cast
    // instead of giving a null pointer.
    sim::SimAVOutput& avOutput() { return dynamic_cast<sim::SimAVOutput&>(*device.platform()->avOutput); }

    void addEntry(const std::string& id, const std::string& className, const std::string& name, pv::Value properties) {
        sim::EntryDescriptor descriptor;
        descriptor.id = id;
        descriptor.className = className;
        descriptor.name = name;
        descriptor.properties = std::move(properties);
        const diag::Status added = device.registry().addEntry(std::move(descriptor));
        // ASSERT_TRUE leaves only this helper, not the test that called it: the test is marked as
        // failed but goes on without the entry.
        ASSERT_TRUE(added) << added.message();
    }

    void addSink(const std::string& id, pv::Value properties) { addEntry(id, "IOAVService", "", properties); }

    // A complete sink at the location the reporter looks for. Tests that need a variant change
    // their own copy of one or two properties, so a new property here reaches them too.
    static pv::Value tvSink() {
        return pv::Dictionary({
            {"Location", pv::String("Embedded")},
            {"ProductID", pv::U32(49408)},
            {"ManufacturerPNPID", pv::String("QLX")},
            {"Product", pv::String("QLX UHD TV")},
            {"Physical Address", bytes({0x10, 0x00})},
            {"WeekOfManufacture", pv::U32(23)},
            {"YearOfManufacture", pv::U32(2024)},
        });
    }

    // The member named "refreshRate" holds the period in seconds, not a frequency: 1.0 / 60 is
    // about 0.0167 and gives a scan rate of 60.
    void setDisplay(double period) {
        device.setMember(
            "display",
            pv::Dictionary({{"width", pv::I64(3840)}, {"height", pv::I64(2160)}, {"refreshRate", pv::F64(period)}}));
    }

    void setAudioSession(std::int64_t inputs, std::int64_t outputs) {
        device.setMember("audioSession", pv::Dictionary({{"maximumInputNumberOfChannels", pv::I64(inputs)},
                                                         {"maximumOutputNumberOfChannels", pv::I64(outputs)}}));
    }

    void setAudioOutputFormat(std::int64_t format) {
        device.setMember("playback", pv::Dictionary({{"audioOutputFormat", pv::I64(format)}}));
    }

    // Makes the display port test fail, so that presence rests on the two
    // device searches.
    void failDisplayPortTest() { device.faults().failing.insert("registry.serviceNameMatching"); }
};

// The complete case, with every source set up. Expected values carry their types: the sink's
// unsigned 32-bit numbers pass through unchanged, while width and height go in as signed and come
// out as unsigned 64-bit numbers.
TEST_F(DisplayReporter, ReportsTheSinkModeAndAudioInOrder) {
    addEntry("hdmi", "IODPDevice", "IODPDevice", pv::Dictionary());
    addSink("av", tvSink());
    setDisplay(1.0 / 60);
    setAudioSession(1, 8);
    setAudioOutputFormat(2);

    diag::ComponentDisplay reporter;
    const pv::Value attributes = attributesOf(reporter);

    EXPECT_EQ(attributes.keys(), kAttributeKeys);
    EXPECT_EQ(attributes.get("productID"), pv::U32(49408));
    EXPECT_EQ(attributes.get("manufacturerPNPID"), pv::String("QLX"));
    EXPECT_EQ(attributes.get("product"), pv::String("QLX UHD TV"));
    // One hex digit per half byte: 0x10 0x00 becomes 1, 0, 0, 0.
    EXPECT_EQ(attributes.get("physicalAddress"), pv::String("1.0.0.0"));
    EXPECT_EQ(attributes.get("weekOfManufacture"), pv::U32(23));
    EXPECT_EQ(attributes.get("yearOfManufacture"), pv::U32(2024));
    EXPECT_EQ(attributes.get("width"), pv::U64(3840));
    EXPECT_EQ(attributes.get("height"), pv::U64(2160));
    // The period is passed on as it is; only scanRate below turns it into a rate.
    EXPECT_EQ(attributes.get("refreshRate"), pv::F64(1.0 / 60));
    EXPECT_EQ(attributes.get("scanRate"), pv::I32(60));
    EXPECT_EQ(attributes.get("audioOutputFormatPreference"), pv::String("AutoDetect"));
    EXPECT_EQ(attributes.get("maximumInputNumberOfChannels"), pv::I64(1));
    EXPECT_EQ(attributes.get("maximumOutputNumberOfChannels"), pv::I64(8));
    // No accessor logs.
    EXPECT_TRUE(device.logs().lines().empty()) << describeLogs(device.logs());
}

TEST_F(DisplayReporter, WithoutASinkTheSixSinkKeysAreNullAndTheRestStillNumbers) {
    setDisplay(1.0 / 50);
    setAudioSession(2, 6);

    diag::ComponentDisplay reporter;
    const pv::Value attributes = attributesOf(reporter);

    EXPECT_EQ(attributes.keys(), kAttributeKeys);
    // The keys stay in place with null values, so the key list is the same with and without a
    // sink.
    for (const std::string& key : kSinkKeys) EXPECT_TRUE(attributes.get(key).isNull()) << key;
    EXPECT_EQ(attributes.get("width"), pv::U64(3840));
    EXPECT_EQ(attributes.get("scanRate"), pv::I32(50));
    EXPECT_EQ(attributes.get("maximumOutputNumberOfChannels"), pv::I64(6));
    EXPECT_FALSE(reporter.createAVServiceRef());
}

// Missing sources give zeros of the usual types, not nulls. The audio format is the exception: 0
// is the number of "StereoLPCM", so a missing setting must be null to stay distinct from it.
TEST_F(DisplayReporter, WithoutDisplaySessionOrSettingsTheNumbersAreZero) {
    diag::ComponentDisplay reporter;
    EXPECT_EQ(reporter.mainDisplay(), nullptr);
    EXPECT_EQ(reporter.audioSession(), nullptr);
    const pv::Value attributes = attributesOf(reporter);

    EXPECT_EQ(attributes.keys(), kAttributeKeys);
    EXPECT_EQ(attributes.get("width"), pv::U64(0));
    EXPECT_EQ(attributes.get("height"), pv::U64(0));
    EXPECT_EQ(attributes.get("refreshRate"), pv::F64(0.0));
    EXPECT_EQ(attributes.get("scanRate"), pv::I32(0));
    EXPECT_TRUE(attributes.get("audioOutputFormatPreference").isNull());
    EXPECT_EQ(attributes.get("maximumInputNumberOfChannels"), pv::I64(0));
    EXPECT_EQ(attributes.get("maximumOutputNumberOfChannels"), pv::I64(0));
}

// Size and rate are independent: the display exists and has a period, so the rate is still 60
// while the missing width and height read as 0.
TEST_F(DisplayReporter, ADisplayWithoutACurrentModeHasZeroSize) {
    device.setMember("display", pv::Dictionary({{"refreshRate", pv::F64(1.0 / 60)}}));
    diag::ComponentDisplay reporter;
    ASSERT_NE(reporter.mainDisplay(), nullptr);
    EXPECT_EQ(reporter.width(), pv::U64(0));
    EXPECT_EQ(reporter.height(), pv::U64(0));
    EXPECT_EQ(reporter.scanRate(), pv::I32(60));
}

// Rounding is to the nearest whole number: 23.976 goes up to 24 and 24.4 goes down to 24. Periods
// that are zero, negative, infinite or not a number give 0. The smallest positive double also
// makes the division overflow to infinity, yet it must give the largest rate, so a zero period has
// to be told apart before dividing.
TEST_F(DisplayReporter, ScanRateIsTheRoundedFrameRate) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        double period;
        std::int32_t scanRate;
    } cases[] = {
        {0.0, 0},
        {1.0 / 50, 50},
        {1.0 / 23.976, 24},
        {1.0 / 59.94, 60},
        {1.0 / 60, 60},
        {1.0 / 24.4, 24},
        {-1.0 / 60, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        // Far beyond the 32-bit range: the largest rate, not undefined behaviour.
        {1e-300, kMax},
        {std::numeric_limits<double>::denorm_min(), kMax},
    };
    for (const auto& c : cases) {
        setDisplay(c.period);
        // A new reporter for each period, so no case can depend on a value read in an earlier one.
        diag::ComponentDisplay reporter;
        EXPECT_EQ(reporter.scanRate(), pv::I32(c.scanRate)) << "period " << c.period;
    }
}

// Numbers 0 to 2 have names, and 3 is the first past them. Negative numbers give null as well, so
// a lookup by number needs a lower bound as well as an upper one.
TEST_F(DisplayReporter, AudioOutputFormatNames) {
    const struct {
        std::int64_t format;
        pv::Value text;
    } cases[] = {
        {0, pv::String("StereoLPCM")},
        {1, pv::String("AC3OrStereoLPCM")},
        {2, pv::String("AutoDetect")},
        {3, pv::Null()},
        {-1, pv::Null()},
        {std::numeric_limits<std::int64_t>::min(), pv::Null()},
    };
    for (const auto& c : cases) {
        setAudioOutputFormat(c.format);
        EXPECT_EQ(diag::ComponentDisplay().audioOutputFormatPreference(), c.text) << "format " << c.format;
    }
}

// Both class and location must fit: one decoy has the right class at another location, the other
// has the right location under another class.
TEST_F(DisplayReporter, OnlyTheSinkAtTheEmbeddedLocationIsRead) {
    pv::Value external = tvSink();
    external.set("Location", pv::String("External"));
    external.set("Product", pv::String("Projector"));
    addSink("external", external);
    // An entry of another class at the right location is no AV service.
    addEntry("port", "IODPDevice", "", tvSink());

    diag::ComponentDisplay reporter;
    EXPECT_TRUE(reporter.product().isNull());

    addSink("embedded", tvSink());
    // The same reporter now finds the sink, so an earlier failed search must not be remembered.
    EXPECT_EQ(reporter.product(), pv::String("QLX UHD TV"));
}

TEST_F(DisplayReporter, ASinkWithoutAPropertyReportsNullForThatKeyOnly) {
    pv::Value sink = tvSink();
    sink.remove("Product");
    // The property is present but has no bytes. That gives null, not an empty string, just like
    // the removed "Product".
    sink.set("Physical Address", pv::Data(std::vector<std::uint8_t>{}));
    addSink("av", sink);

    diag::ComponentDisplay reporter;
    const pv::Value attributes = attributesOf(reporter);
    EXPECT_TRUE(attributes.get("product").isNull());
    EXPECT_TRUE(attributes.get("physicalAddress").isNull());
    EXPECT_EQ(attributes.get("manufacturerPNPID"), pv::String("QLX"));
    EXPECT_EQ(attributes.get("yearOfManufacture"), pv::U32(2024));
}

// Checks ownership of the reference: it keeps one registry handle for itself, so it can still read
// properties after the reporter has given back the handle it searched with.
TEST_F(DisplayReporter, TheServiceReferenceOutlivesTheRegistryEntryItWasMadeFrom) {
    addSink("av", tvSink());
    diag::ComponentDisplay reporter;
    platform::AVServiceReference ref = reporter.createAVServiceRef();
    ASSERT_TRUE(ref);
    // The service entry the reference was made from is already given back;
    // the reference holds an entry of its own.
    EXPECT_EQ(device.registry().live().entries, 1u);
    EXPECT_EQ(avOutput().liveReferences(), 1u);
    EXPECT_EQ(platform::avOutput().copyProperty(ref.get(), "Product"), pv::String("QLX UHD TV"));
    ref.reset();
    // live() counts handles in use, not registered entries: the sink is still in the registry
    // here, and the total is 0 because the reference gave its handle back.
    EXPECT_EQ(device.registry().live().total(), 0u);
}

TEST(PhysicalAddressText, FormsOfTheAddress) {
    const struct {
        const char* what;
        pv::Value address;
        pv::Value text;
    } cases[] = {
        {"two bytes", bytes({0x10, 0x00}), pv::String("1.0.0.0")},
        {"every nibble", bytes({0x21, 0x4b}), pv::String("2.1.4.b")},
        {"one byte", bytes({0xf0}), pv::String("f.0")},
        {"empty data", bytes({}), pv::Null()},
        {"text", pv::String("3.0.0.0"), pv::String("3.0.0.0")},
        {"16-bit integer", pv::U16(0x1200), pv::String("1.2.0.0")},
        {"wider integer keeps its low 16 bits", pv::I64(0x12345), pv::String("2.3.4.5")},
        {"negative integer", pv::I32(-1), pv::String("f.f.f.f")},
        {"floating point", pv::F64(4096.0), pv::Null()},
        {"boolean", pv::Bool(true), pv::Null()},
        {"dictionary", pv::Dictionary(), pv::Null()},
        {"null", pv::Null(), pv::Null()},
        {"none", pv::Value(), pv::Null()},
    };
    for (const auto& c : cases) EXPECT_EQ(diag::physicalAddressText(c.address), c.text) << c.what;
}

// The registry has no entries here, so presence comes only from being able to build the matching
// description for the display port.
TEST_F(DisplayReporter, PresentWhereverTheDisplayPortDescriptionCanBeBuilt) {
    device.faults().tracing = true;
    diag::ComponentDisplay reporter;
    EXPECT_TRUE(reporter.isPresent());
    // Both device searches run although the first test already held.
    EXPECT_EQ(traced(device, "registry.createIterator"), 2u);
    EXPECT_NO_LOG(device, "diag", 6, "error", "LCD NOT found.");
}

TEST_F(DisplayReporter, WithoutTheDisplayPortAnLcdOrEdpNodeMakesItPresent) {
    // Builds the "name" property as device-tree data: the text's bytes and a closing zero.
    const auto name = [](std::string_view text) {
        std::vector<std::uint8_t> b(text.begin(), text.end());
        b.push_back(0);
        return pv::Dictionary({{"name", pv::Data(std::move(b))}});
    };
    addEntry("lcd", "ZorvaPanel", "lcd", name("lcd"));
    // Without this fault the display port test would succeed by itself and hide the result of the
    // node searches.
    failDisplayPortTest();
    EXPECT_TRUE(diag::ComponentDisplay().isPresent());

    // Renames the one existing entry, so "edp" has to match with no "lcd" node left to help.
    device.registry().setProperty("lcd", "name", name("edp").get("name"));
    EXPECT_TRUE(diag::ComponentDisplay().isPresent());
    EXPECT_NO_LOG(device, "diag", 6, "error", "LCD NOT found.");

    // A longer name only begins with "lcd".
    device.registry().setProperty("lcd", "name", name("lcd0").get("name"));
    EXPECT_FALSE(diag::ComponentDisplay().isPresent());
    // The log covers all three calls; the single line comes from the last, the only one that found
    // nothing.
    EXPECT_LOG_COUNT(device, "diag", 6, "error", "LCD NOT found.", 1);
}

// The body checks only presence. The handles of the twelve matches are checked when the fixture
// tears down, so a search that stops at the first hit must still release what it has collected.
TEST_F(DisplayReporter, AllTwelveMatchesAreGivenBack) {
    for (int i = 0; i < 12; ++i) {
        addEntry("lcd" + std::to_string(i), "ZorvaPanel", "", pv::Dictionary({{"name", bytes({'l', 'c', 'd', 0})}}));
    }
    failDisplayPortTest();
    EXPECT_TRUE(diag::ComponentDisplay().isPresent());
}

TEST_F(DisplayReporter, ZoomedAnswersNoAfterReadingTheAreasAndTheCanvas) {
    // The default area always has four numbers; only the length of the zoomed one varies, which
    // decides whether the canvas is read.
    const auto areas = [](std::size_t zoomedCount) {
        pv::Value zoomed = pv::Array();
        for (std::size_t i = 0; i < zoomedCount; ++i) zoomed.append(pv::F64(1920.0));
        return pv::Dictionary(
            {{"default", pv::Array({pv::F64(0), pv::F64(0), pv::F64(3840), pv::F64(2160)})}, {"zoomed", zoomed}});
    };
    device.setMember(
        "framebuffer",
        pv::Dictionary({{"canvasSize", pv::Dictionary({{"width", pv::F64(3840)}, {"height", pv::F64(2160)}})}}));
    device.faults().tracing = true;

    device.setAnswer("QPgHA+ZG6CVKa2N9RNnoAE", areas(4));
    diag::ComponentDisplay reporter;
    EXPECT_FALSE(reporter.zoomed());
    // Both areas come out of a single answer, so one query is enough.
    EXPECT_EQ(traced(device, "answers.copyAnswer"), 1u);
    EXPECT_EQ(traced(device, "framebuffer.canvasSize"), 1u);

    device.setAnswer("QPgHA+ZG6CVKa2N9RNnoAE", areas(3));
    EXPECT_FALSE(reporter.zoomed());
    // Still 1 after two calls: the first call accounts for it, and the three-element area added
    // none.
    EXPECT_EQ(traced(device, "framebuffer.mainDisplay"), 1u) << "the canvas is read only for two 4-element areas";

    device.setAnswer("QPgHA+ZG6CVKa2N9RNnoAE", pv::Value());
    EXPECT_FALSE(reporter.zoomed());
    // The zoomed state has its own method only and is not stored among the attributes.
    EXPECT_FALSE(attributesOf(reporter).contains("zoomed"));
}

// An empty framebuffer member is enough for a handle; without the member the result is 0.
TEST_F(DisplayReporter, MobileFramebufferIsTheServicesMainDisplay) {
    EXPECT_EQ(diag::getMobileFrameBuffer(), 0u);
    device.setMember("framebuffer", pv::Dictionary());
    EXPECT_EQ(diag::getMobileFrameBuffer(), sim::SimFramebuffer::kMainDisplay);
}

// Runs without the fixture, as no device may be installed. Presence is false here, although an
// empty simulated device counts as present: with no platform even the display port description
// cannot be built.
TEST(DisplayReporterWithoutPlatform, EveryServiceIsAStandIn) {
    platform::setCurrent(nullptr);
    diag::ComponentDisplay reporter;
    EXPECT_FALSE(reporter.isPresent());
    const pv::Value attributes = attributesOf(reporter);
    EXPECT_EQ(attributes.keys(), kAttributeKeys);
    for (const std::string& key : kSinkKeys) EXPECT_TRUE(attributes.get(key).isNull()) << key;
    EXPECT_EQ(attributes.get("width"), pv::U64(0));
    EXPECT_EQ(attributes.get("scanRate"), pv::I32(0));
    EXPECT_TRUE(attributes.get("audioOutputFormatPreference").isNull());
    EXPECT_EQ(diag::getMobileFrameBuffer(), 0u);
    EXPECT_FALSE(reporter.zoomed());
}

}  // namespace
