// The audio codec reporter: present only when the codec's service is found by
// class and "CodecUID" and its "Ping" is the boolean true; never any attributes.
#include <string>

#include <gtest/gtest.h>

#include "components/component_audio.hpp"
#include "support/sim_fixture.hpp"

namespace {

constexpr const char* kNoService = "Audio NOT found. Cannot find ZorvaEmbeddedAudio service.";
constexpr const char* kNoPing = "Audio NOT found. Codec ping failed.";

class Audio : public SimTest {
protected:
    // One reporter serves all the cases below: it asks whichever device is installed at the time
    // of the call.
    diag::ComponentAudio reporter;
};

TEST_F(Audio, PresenceNeedsTheCodecServiceAndATruePing) {
    struct Case {
        const char* label;
        const char* className;
        // The property types count as well as the values: a "Ping" of number 1 is refused like
        // false, and a wrong "CodecUID" fails the search before "Ping" matters.
        pv::Value properties;
        const char* line;  // null: present, nothing logged
    };
    const Case cases[] = {
        {"answers", "ZorvaEmbeddedAudio", pv::Dictionary({{"CodecUID", pv::String("Codec")}, {"Ping", pv::Bool(true)}}),
         nullptr},
        {"ping false", "ZorvaEmbeddedAudio",
         pv::Dictionary({{"CodecUID", pv::String("Codec")}, {"Ping", pv::Bool(false)}}), kNoPing},
        {"ping is the number 1", "ZorvaEmbeddedAudio",
         pv::Dictionary({{"CodecUID", pv::String("Codec")}, {"Ping", pv::I32(1)}}), kNoPing},
        {"no ping", "ZorvaEmbeddedAudio", pv::Dictionary({{"CodecUID", pv::String("Codec")}}), kNoPing},
        {"another codec", "ZorvaEmbeddedAudio",
         pv::Dictionary({{"CodecUID", pv::String("HDMI")}, {"Ping", pv::Bool(true)}}), kNoService},
        {"no codec id", "ZorvaEmbeddedAudio", pv::Dictionary({{"Ping", pv::Bool(true)}}), kNoService},
        {"another class", "ZorvaAudio", pv::Dictionary({{"CodecUID", pv::String("Codec")}, {"Ping", pv::Bool(true)}}),
         kNoService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh device for each case, so that neither entries nor log lines carry over to the
        // next.
        sim::Device local;
        local.install();
        sim::EntryDescriptor descriptor;
        descriptor.id = "audio";
        descriptor.className = c.className;
        descriptor.properties = c.properties;
        ASSERT_TRUE(local.registry().addEntry(std::move(descriptor)));

        EXPECT_EQ(reporter.isPresent(), c.line == nullptr);
        if (c.line != nullptr) {
            EXPECT_TRUE(local.logs().contains("diag", 6, "error", c.line)) << describeLogs(local.logs());
        }
        // Counted before populateAttributes runs, so the number covers isPresent alone. One line
        // at most: a missing service and a failed ping are reported separately, not together.
        EXPECT_EQ(local.logs().lines().size(), c.line == nullptr ? 0u : 1u) << describeLogs(local.logs());
        pv::Value attributes = pv::Dictionary();
        reporter.populateAttributes(attributes);
        EXPECT_EQ(attributes.count(), 0u);
        expectNoLeftoverHandles(local);
    }
    // The last case left its own device installed; this makes the fixture's device the current one
    // again before the fixture finishes.
    device.install();
}

}  // namespace
