// The simulated display, audio session, playback settings, framebuffer and AV
// output: their profile members, checked on load, and the AV service
// references, which hold registry entries of their own.
#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/registry_ref.hpp"
#include "platform/sim/profile.hpp"
#include "platform/sim/sim_av_output.hpp"
#include "platform/sim/sim_framebuffer.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Follows display, audio, playback, framebuffer and AV output data from the profile text to the
// platform services that report it. Loading comes first: a bad member stops the profile with an
// error that names its place, and a good one is reachable through the platform accessors once the
// device is installed. AV output works differently, since its references are made from registry
// entries. Those tests add entries, look them up by class and count what is still held after each
// release.
TEST(SimDisplayProfile, BadMembersNameTheProblemAndWhere) {
    // Each error starts with the file name given to the loader, followed by the path of the faulty
    // value. An unknown member is reported at its own path, a missing one at the object that
    // should contain it.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"display": {"width": 3840}})",
         R"(p.json: /display: "width" and "height" make the current mode: give both or neither)"},
        {R"({"display": {"width": -1, "height": 2160}})", "p.json: /display/width: cannot be negative"},
        {R"({"display": {"width": 3840, "height": 2160.5}})",
         "p.json: /display/height: expected an integer, found a number"},
        {R"({"display": {"refreshRate": -0.5}})",
         "p.json: /display/refreshRate: expected the frame period in seconds (1/60 is 0.016666666666666666), 0 or "
         "more"},
        {R"({"display": {"refreshRate": "60Hz"}})", "p.json: /display/refreshRate: expected a number, found a string"},
        {R"({"display": {"rate": 60}})", R"(p.json: /display/rate: unknown member "rate")"},
        {R"({"audioSession": {"maximumOutputNumberOfChannels": -8}})",
         "p.json: /audioSession/maximumOutputNumberOfChannels: cannot be negative"},
        {R"({"audioSession": []})", "p.json: /audioSession: expected an object, found an array"},
        {R"({"playback": {}})", R"(p.json: /playback: missing member "audioOutputFormat")"},
        {R"({"playback": {"audioOutputFormat": "AutoDetect"}})",
         "p.json: /playback/audioOutputFormat: expected an integer, found a string"},
        {R"({"framebuffer": {"canvasSize": {"width": 3840}}})",
         R"(p.json: /framebuffer/canvasSize: missing member "height")"},
        {R"({"framebuffer": {"canvasSize": {"width": 3840, "height": -1}}})",
         "p.json: /framebuffer/canvasSize/height: expected a finite size of 0 or more"},
    };
    for (const auto& c : cases) {
        const sim::ProfileResult result = sim::loadProfileText(c.text, "p.json", nullptr);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(loadError(result), c.error) << c.text;
    }
}

TEST(SimDisplayProfile, MembersBecomeTheServicesAnswers) {
    const auto device = loadProfileOrFail(R"({
        "display": {"width": 1920, "height": 1080, "refreshRate": 0.02},
        "audioSession": {"maximumOutputNumberOfChannels": 6},
        "playback": {"audioOutputFormat": 7},
        "framebuffer": {"canvasSize": {"width": 1920, "height": 1080}}})");
    ASSERT_TRUE(device);
    // The platform accessors below go to the current device, so without this call they would not
    // reach the one just loaded.
    device->install();

    const auto display = platform::displayService().mainDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->currentMode());
    EXPECT_EQ(display->currentMode()->width, 1920u);
    EXPECT_EQ(display->currentMode()->height, 1080u);
    // The value is the frame period in seconds, so 0.02 means 50 frames a second. It is passed on
    // as it stands, not turned into a rate.
    EXPECT_EQ(display->refreshRate(), 0.02);

    const auto session = platform::audioSession().sharedInstance();
    ASSERT_NE(session, nullptr);
    // The profile gives no input channel count, and an absent count reads as 0 while the session
    // itself still exists.
    EXPECT_EQ(session->maximumInputNumberOfChannels(), 0);
    EXPECT_EQ(session->maximumOutputNumberOfChannels(), 6);

    EXPECT_EQ(platform::playbackSettings().audioOutputFormat(), 7);

    const platform::FramebufferRef framebuffer = platform::framebuffer().mainDisplay();
    // Zero means no framebuffer, so it has to be ruled out before the reference is used.
    ASSERT_NE(framebuffer, 0u);
    const auto canvas = platform::framebuffer().canvasSize(framebuffer);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, 1920.0);
    EXPECT_FALSE(platform::framebuffer().canvasSize(framebuffer + 1)) << "not a framebuffer of the device";
    // Undoes the install while the device is still alive, so that a later test does not start with
    // this device as the current one.
    platform::setCurrent(nullptr);
}

// Absence has a form for each service: a null pointer for display and audio session, an empty
// optional for the playback format, and 0 for the framebuffer.
TEST_F(SimTest, WithoutTheMembersTheServicesHaveNothing) {
    EXPECT_EQ(platform::displayService().mainDisplay(), nullptr);
    EXPECT_EQ(platform::audioSession().sharedInstance(), nullptr);
    EXPECT_FALSE(platform::playbackSettings().audioOutputFormat());
    EXPECT_EQ(platform::framebuffer().mainDisplay(), 0u);
    // Even the simulator's own main display reference has no canvas size when the profile has no
    // framebuffer.
    EXPECT_FALSE(platform::framebuffer().canvasSize(sim::SimFramebuffer::kMainDisplay));
}

class SimAVOutputTest : public SimTest {
protected:
    // The count of live references belongs to the simulated class, hence the cast. Being a
    // reference cast, it throws if the device holds some other implementation.
    sim::SimAVOutput& av() { return dynamic_cast<sim::SimAVOutput&>(*device.platform()->avOutput); }

    // Adds one entry and returns a handle found by class name, or 0 when nothing matches. The
    // caller must release the handle. With several entries of the same class the result need not
    // be the new one, so the tests use it once per class.
    platform::Handle addAndFind(const std::string& id, const std::string& className, pv::Value properties) {
        sim::EntryDescriptor descriptor;
        descriptor.id = id;
        descriptor.className = className;
        descriptor.properties = std::move(properties);
        // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(device.registry().addEntry(std::move(descriptor)));
        return device.registry().getMatchingService(device.registry().serviceMatching(className));
    }
};

TEST_F(SimAVOutputTest, OnlyTheEmbeddedLocationHasAString) {
    EXPECT_EQ(platform::avOutput().locationString(platform::kAVOutputLocationEmbedded), "Embedded");
    EXPECT_FALSE(platform::avOutput().locationString(1));
}

TEST_F(SimAVOutputTest, TheRegistryMatchesTheLocationCriterion) {
    auto& registry = device.registry();
    // Both entries have the same class, so the location is what tells them apart. A lookup that
    // ignored it would return the same entry for either value and fail one of the two checks.
    sim::EntryDescriptor outer{.id = "outer",
                               .className = "IOAVService",
                               .properties = pv::Dictionary({{"Location", pv::String("External")}})};
    sim::EntryDescriptor inner{.id = "inner",
                               .className = "IOAVService",
                               .properties = pv::Dictionary({{"Location", pv::String("Embedded")}})};
    ASSERT_TRUE(registry.addEntry(std::move(outer)));
    ASSERT_TRUE(registry.addEntry(std::move(inner)));
    // Looks up by class and location together, then reads the location back from the entry found.
    // The result shows which entry matched, and an empty value means that none did.
    const auto find = [&](pv::Value location) {
        pv::Value matching = registry.serviceMatching("IOAVService");
        matching.set("Location", location);
        platform::RegistryRef found(registry, registry.getMatchingService(matching));
        return found ? registry.copyProperty(found.get(), "Location") : pv::Value();
    };
    EXPECT_EQ(find(pv::String("Embedded")), pv::String("Embedded"));
    EXPECT_EQ(find(pv::String("External")), pv::String("External"));
    EXPECT_TRUE(find(pv::String("Elsewhere")).isNone());
    EXPECT_TRUE(find(pv::I32(0)).isNone()) << "the criterion compares values, kind included";
}

TEST_F(SimAVOutputTest, AReferenceReadsItsEntryAfterTheEntryHandleIsGone) {
    const platform::Handle service = addAndFind("av", "IOAVService", pv::Dictionary({{"Product", pv::String("TV")}}));
    ASSERT_NE(service, 0u);
    const platform::AVServiceRef ref = platform::avOutput().createServiceRef(service);
    ASSERT_NE(ref, 0u);
    // The entry handle is given up before the first read, so the reads below work only if the
    // reference holds the entry by itself.
    device.registry().release(service);

    EXPECT_EQ(platform::avOutput().copyProperty(ref, "Product"), pv::String("TV"));
    EXPECT_TRUE(platform::avOutput().copyProperty(ref, "Missing").isNone());
    EXPECT_EQ(av().liveReferences(), 1u);
    // The handle from the lookup is already released, so the one entry counted here is the one
    // held by the reference.
    EXPECT_EQ(device.registry().live().entries, 1u) << "a live reference counts as a registry entry";

    platform::avOutput().release(ref);
    EXPECT_EQ(av().liveReferences(), 0u);
    EXPECT_TRUE(platform::avOutput().copyProperty(ref, "Product").isNone()) << "a released reference reads nothing";
    platform::avOutput().release(ref);  // twice is harmless
}

TEST_F(SimAVOutputTest, OnlyAnAVServiceEntryGivesAReference) {
    const platform::Handle other = addAndFind("port", "IODPDevice", pv::Dictionary());
    ASSERT_NE(other, 0u);
    // The entry exists and its handle is valid, so its class is the reason for the refusal. A zero
    // handle gives the same answer.
    EXPECT_EQ(platform::avOutput().createServiceRef(other), 0u);
    EXPECT_EQ(platform::avOutput().createServiceRef(0), 0u);
    device.registry().release(other);
    // A refused creation must not leave a half-made reference in the count.
    EXPECT_EQ(av().liveReferences(), 0u);
}

}  // namespace
