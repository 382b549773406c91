// The simulated analytics service: which events it takes, when it asks a
// payload builder, and the events file it keeps in the state directory.
#include "platform/sim/sim_analytics.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/unprivileged.hpp"
#include "platform/platform.hpp"
#include "platform/safe_files.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/private_directory.hpp"
#include "platform/sim/profile.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Builds the member that switches the service on. The timing goes in unchecked, so a case can pass
// a word the service knows or an empty string, and with no declined names the list is an empty
// array rather than absent.
pv::Value analyticsMember(std::string_view timing, std::vector<std::string_view> declined = {}) {
    pv::Value names = pv::Array();
    for (std::string_view name : declined) names.append(pv::String(name));
    return pv::Dictionary({{"available", pv::Bool(true)}, {"declined", names}, {"builderTiming", pv::String(timing)}});
}

// The expected location is spelled out here rather than asked of the service, so a change of
// folder or file name in the service makes these tests fail.
std::string eventsFile(const std::string& stateDir) { return stateDir + "/analytics/events.jsonl"; }

// Every line of the events file, each parsed back from its JSON.
std::vector<pv::Value> writtenEvents(const std::string& stateDir) { return readJsonLines(eventsFile(stateDir)); }

// Those and the events the service has gathered for the file.
std::vector<pv::Value> sentEvents(const sim::Device& dev) {
    // Joins what is already in the file with the text still in memory. An event moves from the
    // second to the first at a flush, so this answers whether a send recorded anything, while
    // writtenEvents answers whether it has reached the file.
    return readJsonLines(eventsFile(dev.stateDir()), dev.analytics().unwrittenLines());
}

// A read that fails gives an empty string, so a missing file and an empty one look the same to the
// caller.
std::string fileText(const std::string& path) {
    const diag::Result<std::string> read = sim::readWholeFile(path);
    return read.valueOr({});
}

// A builder that counts its calls and hands out one payload.
struct CountingBuilder {
    // Shared because std::function copies its target: however many copies the service makes or
    // holds back, they all raise the one count that the test reads.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    pv::Value payload;
    std::function<pv::Value()> builder() const {
        // Both members are captured by copy, not through this, so the builder stays valid even if
        // it is run after the struct has gone.
        return [calls = calls, payload = payload] {
            ++*calls;
            return payload;
        };
    }
};

using SimAnalytics = SimTest;

// Follows one event through send and flush under each timing, checking the builder's call count
// beside what is in memory and in the file.
TEST_F(SimAnalytics, EachBuilderTimingAsksForThePayloadOnceAtItsTime) {
    struct Case {
        const char* timing;
        int callsAfterSend;
        int callsAfterFlush;
    };
    // The two numbers are running totals of calls, not calls per step. With "later" the total is 0
    // after the send and 1 after the flush; with "now" it is already 1 and must stay there. An
    // empty timing behaves like "now".
    const Case cases[] = {{"now", 1, 1}, {"later", 0, 1}, {"never", 0, 0}, {"", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timing);
        // A device of its own for each case, so pending builders and events of one timing cannot
        // add to the counts expected of the next.
        sim::Device dev;
        dev.setMember("analytics", analyticsMember(c.timing));
        CountingBuilder b{.payload = pv::Dictionary({{"n", pv::U64(7)}})};

        // True means the event was taken, not that a payload was built: "never" also answers true
        // although its builder is not run.
        EXPECT_TRUE(dev.analytics().sendEventLazily("e.one", b.builder()));
        EXPECT_EQ(*b.calls, c.callsAfterSend);
        EXPECT_EQ(sentEvents(dev).size(), std::size_t(c.callsAfterSend));
        EXPECT_TRUE(writtenEvents(dev.stateDir()).empty());  // not before the flush

        dev.analytics().flush();
        dev.analytics().flush();  // a builder is asked once, not once per flush
        EXPECT_EQ(*b.calls, c.callsAfterFlush);
        // Holds for "never" as well, so an event whose builder will not be asked does not stay in
        // the queue.
        EXPECT_EQ(dev.analytics().pending(), 0u);
        EXPECT_EQ(dev.analytics().unwrittenLines(), "");
        EXPECT_EQ(writtenEvents(dev.stateDir()).size(), std::size_t(c.callsAfterFlush));
    }
}

// No flush is called here; leaving the inner scope destroys the device, and that alone has to run
// the held builders and write their events.
TEST_F(SimAnalytics, BuildersHeldBackRunWhenTheDeviceGoesAwayInTheOrderTaken) {
    // Declared outside the inner scope so that the folder outlives the device and can still be
    // read afterwards.
    const sim::PrivateDirectory state = sim::PrivateDirectory::create("analytics-test");
    ASSERT_FALSE(state.path().empty());
    {
        sim::Device dev(sim::DeviceOptions{.stateDir = state.path()});
        dev.setMember("analytics", analyticsMember("later"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(dev.analytics().sendEventLazily("e." + std::to_string(i), [i] {
                return pv::Dictionary({{"i", pv::I32(i)}});
            }));
        }
        EXPECT_EQ(dev.analytics().pending(), 3u);
        EXPECT_TRUE(sentEvents(dev).empty());
    }
    const std::vector<pv::Value> events = writtenEvents(state.path());
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The whole event is compared, so each name must stay with its own payload: the third line
        // has to be e.2 with i equal to 2.
        EXPECT_EQ(events[i], pv::Dictionary({{"event", pv::String("e." + std::to_string(i))},
                                             {"payload", pv::Dictionary({{"i", pv::I32(i)}})}}));
    }
}

TEST_F(SimAnalytics, DeclinedEventsAndAMissingServiceTakeNothingAndNeverAskTheBuilder) {
    struct Case {
        const char* what;
        pv::Value member;
        bool available;
    };
    const Case cases[] = {
        {"no analytics member", pv::Value(), false},
        {"not available", pv::Dictionary({{"available", pv::Bool(false)}}), false},
        {"declined", analyticsMember("now", {"e.other", "e.one"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The member is replaced on the fixture's device between cases, and the calls below go
        // through platform::analytics(), which must see the new setting at once.
        device.setMember("analytics", c.member);
        CountingBuilder b{.payload = pv::Dictionary()};
        // Availability and acceptance are separate answers: in the declined case the service is
        // available, yet it still refuses e.one.
        EXPECT_EQ(platform::analytics().sendEventLazilyAvailable(), c.available);
        EXPECT_FALSE(platform::analytics().isEventUsed("e.one"));
        EXPECT_FALSE(platform::analytics().sendEventLazily("e.one", b.builder()));
        EXPECT_EQ(*b.calls, 0);
    }
    EXPECT_TRUE(sentEvents(device).empty());

    // The same name is accepted once it is off the list, which shows that the refusal above came
    // from the list and not from the event itself.
    device.setMember("analytics", analyticsMember("now", {"e.other"}));
    EXPECT_TRUE(platform::analytics().isEventUsed("e.one"));
    EXPECT_FALSE(platform::analytics().isEventUsed("e.other"));
}

TEST_F(SimAnalytics, AnInjectedFaultFailsTheSend) {
    device.setMember("analytics", analyticsMember("now"));
    // The fault hits the first send after this line and is then used up: send one fails before its
    // builder is asked, send two succeeds and brings the count to 1.
    device.faults().failAt = 1;
    CountingBuilder b{.payload = pv::Dictionary()};
    EXPECT_FALSE(device.analytics().sendEventLazily("e.one", b.builder()));
    EXPECT_EQ(*b.calls, 0);
    EXPECT_TRUE(device.analytics().sendEventLazily("e.one", b.builder()));
    EXPECT_EQ(*b.calls, 1);
}

TEST_F(SimAnalytics, EventLinesReadBackAsTypedJSONWithEveryTypeKept) {
    device.setMember("analytics", analyticsMember("now"));
    // The values are picked to lose their type in plain JSON. The u64 is the largest there is and
    // would be rounded as a double, 2441 would fit a smaller integer than i64, and "$only" is an
    // ordinary key that begins like a type tag such as "$u64".
    const pv::Value payload = pv::Dictionary({
        {"u64", pv::U64(18446744073709551615ull)},
        {"i32", pv::I32(-5)},
        {"u32", pv::U32(64)},
        {"f64", pv::F64(1.5)},
        {"text", pv::String("NA")},
        {"nested", pv::Dictionary({{"i64", pv::I64(2441)}, {"data", pv::Data(std::vector<std::uint8_t>{0, 1, 2})}})},
        {"$only", pv::Bool(true)},
    });
    ASSERT_TRUE(platform::analytics().sendEventLazily("e.typed", [payload] { return payload; }));
    // A builder with no dictionary to give has no event to record.
    ASSERT_TRUE(platform::analytics().sendEventLazily("e.none", [] { return pv::Value(); }));

    device.analytics().flush();
    const std::vector<pv::Value> events = writtenEvents(device.stateDir());
    // Both sends were accepted but one line was written, so the builder that returned an empty
    // value left no trace in the file.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get("event"), pv::String("e.typed"));
    EXPECT_EQ(events[0].get("payload"), payload);
}

TEST_F(SimAnalytics, TheGatheredEventsGoInAsOneBatchWithOneFlush) {
    device.setMember("analytics", analyticsMember("now"));
    // Another writer's line is there first and stays.
    std::filesystem::create_directories(device.stateDir() + "/analytics");
    const std::string before = "{\"event\":\"other\",\"payload\":{}}\n";
    std::ofstream(eventsFile(device.stateDir()), std::ios::binary) << before;

    // The counter is not reset for a test, so its value is kept here and only the difference is
    // checked.
    const std::uint64_t flushes = platform::files::appendFlushCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(platform::analytics().sendEventLazily("e." + std::to_string(i), [i] {
            return pv::Dictionary({{"i", pv::U64(static_cast<std::uint64_t>(i))}});
        }));
    }
    // Five events have been taken by now, yet the file and the flush counter are unchanged:
    // sending only gathers lines in memory.
    EXPECT_EQ(fileText(eventsFile(device.stateDir())), before);
    EXPECT_EQ(platform::files::appendFlushCount(), flushes);

    device.analytics().flush();
    device.analytics().flush();  // nothing more to write: no second flush to the disk
    EXPECT_EQ(platform::files::appendFlushCount() - flushes, 1u);
    std::string expected = before;
    for (int i = 0; i < 5; ++i) {
        // Spelled out as text to pin the format on disk, type tag included. For i = 3 the line is
        // {"event":"e.3","payload":{"i":{"$u64":3}}}.
        expected +=
            "{\"event\":\"e." + std::to_string(i) + "\",\"payload\":{\"i\":{\"$u64\":" + std::to_string(i) + "}}}\n";
    }
    EXPECT_EQ(fileText(eventsFile(device.stateDir())), expected);
    EXPECT_TRUE(device.writeFailures().empty());
}

TEST_F(SimAnalytics, NothingGatheredIsLostWhenThePlatformGoesAwayWithoutAFlush) {
    const sim::PrivateDirectory state = sim::PrivateDirectory::create("analytics-test");
    ASSERT_FALSE(state.path().empty());
    // Outlives the inner scope on purpose: it keeps the platform, and with it the analytics
    // service, alive after the device is destroyed.
    std::shared_ptr<platform::Platform> kept;
    {
        sim::Device dev(sim::DeviceOptions{.stateDir = state.path()});
        dev.setMember("analytics", analyticsMember("now"));
        ASSERT_TRUE(dev.analytics().sendEventLazily("e.device", [] { return pv::Dictionary(); }));
        kept = dev.platform();
    }
    // The device is gone and wrote what it had; a caller still holding its
    // platform may send more, which goes in when the last holder lets go.
    EXPECT_EQ(writtenEvents(state.path()).size(), 1u);
    ASSERT_TRUE(kept->analytics->sendEventLazily("e.platform", [] { return pv::Dictionary(); }));
    // Drops the last reference, and the event sent just before must be written as a result. It is
    // added after e.device, so the earlier batch is not overwritten.
    kept.reset();
    const std::vector<pv::Value> events = writtenEvents(state.path());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].get("event"), pv::String("e.device"));
    EXPECT_EQ(events[1].get("event"), pv::String("e.platform"));
}

TEST_F(SimAnalytics, ABatchThatCannotBeWrittenIsNotedOnceAndLeavesTheFileAlone) {
    device.setMember("analytics", analyticsMember("now"));
    const std::string path = eventsFile(device.stateDir());
    // A folder where the file should be: the append cannot even begin.
    std::filesystem::create_directories(path);
    // Two rounds fail in the same way, but a single failure is expected below, so a repeat for the
    // same path must not add another entry.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(platform::analytics().sendEventLazily("e.one", [] { return pv::Dictionary(); }));
        device.analytics().flush();
    }
    const std::vector<sim::WriteFailure> failures = device.writeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, path);
    EXPECT_EQ(failures[0].reason, std::strerror(EISDIR));
    EXPECT_TRUE(std::filesystem::is_empty(path));
    // A failed batch is not held for later.
    EXPECT_EQ(device.analytics().unwrittenLines(), "");
}

TEST_F(SimAnalytics, AFolderThatTakesNoNewFileStillTakesTheBatchInItsEventsFile) {
    // Made by this process; used as an unprivileged user when that is root.
    const std::filesystem::path base =
        std::filesystem::path(::testing::TempDir()) / ("analytics-ro-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "state" / "analytics");
    const std::string before = "{\"event\":\"other\",\"payload\":{}}\n";
    std::ofstream(base / "state" / "analytics" / "events.jsonl", std::ios::binary) << before;
    ::chmod(base.c_str(), 0755);
    ::chmod((base / "state").c_str(), 0755);
    ::chmod((base / "state" / "analytics" / "events.jsonl").c_str(), 0666);
    ::chmod((base / "state" / "analytics").c_str(), 0555);
    // These three carry results out of the block, so that the checks run after the identity is
    // restored and the folder removed.
    std::string text;
    std::vector<sim::WriteFailure> failures;
    bool refused = false;
    {
        sim::Device dev(sim::DeviceOptions{.stateDir = (base / "state").string()});
        dev.setMember("analytics", analyticsMember("now"));
        // Created after the device, so it is destroyed first and the device is torn down under the
        // original user. The device itself was also set up before the switch.
        const host_test::ActAsNobody nobody;
        const std::string probe = (base / "state" / "analytics" / "probe").string();
        // Tries to create a file to learn whether the folder really refuses new names for this
        // user. Mode bits alone do not tell, since a privileged process can ignore them.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        refused = fd < 0 && errno == EACCES;
        if (fd >= 0) ::close(fd);
        if (refused) {
            ASSERT_TRUE(dev.analytics().sendEventLazily("e.one", [] { return pv::Dictionary(); }));
            ASSERT_TRUE(dev.analytics().sendEventLazily("e.two", [] { return pv::Dictionary(); }));
            text = dev.analytics().unwrittenLines();
            dev.analytics().flush();
            failures = dev.writeFailures();
        }
    }
    const std::string after = fileText((base / "state" / "analytics" / "events.jsonl").string());
    ::chmod((base / "state" / "analytics").c_str(), 0755);
    std::filesystem::remove_all(base);
    // Comes after the cleanup, so a skipped run leaves no folder behind either.
    if (!refused) GTEST_SKIP() << "this user may create files in a folder of mode 0555";
    const std::string lines = "{\"event\":\"e.one\",\"payload\":{}}\n{\"event\":\"e.two\",\"payload\":{}}\n";
    EXPECT_EQ(text, lines);
    // The streamed message is evaluated only if the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front().reason;
    EXPECT_EQ(after, before + lines);
}

TEST_F(SimAnalytics, AFullBatchIsWrittenWithoutWaitingForTheFlush) {
    device.setMember("analytics", analyticsMember("now"));
    // The text alone is 64 KiB, so each line is a little longer than that and kBatchBytes divided
    // by 64 KiB sends are enough to fill a batch.
    const pv::Value payload = pv::Dictionary({{"text", pv::String(std::string(64 * 1024, 'x'))}});
    std::size_t sent = 0;
    while (writtenEvents(device.stateDir()).empty()) {
        // Twice the number of sends a batch needs: a service that waits for a flush fails here
        // instead of looping without end.
        ASSERT_LT(sent, 2 * sim::SimAnalytics::kBatchBytes / (64 * 1024)) << "the batch never went out";
        ASSERT_TRUE(platform::analytics().sendEventLazily("e.big", [payload] { return payload; }));
        ++sent;
    }
    // The file is looked at before every send, so the loop ends right after the first batch. Every
    // event sent must be in it, including the one that filled it.
    EXPECT_EQ(writtenEvents(device.stateDir()).size(), sent);
    EXPECT_EQ(device.analytics().unwrittenLines(), "");
}

TEST(SimAnalyticsProfile, BuilderTimingIsOneOfThreeWords) {
    const sim::ProfileResult bad =
        sim::loadProfileText(R"({"analytics": {"available": true, "builderTiming": "soon"}})", "p.json", nullptr);
    // The message names the file, then the path of the bad value inside it, then what was
    // expected. A wrong word and a wrong type, checked next, are reported at the same path.
    EXPECT_EQ(loadError(bad), R"(p.json: /analytics/builderTiming: expected "now", "later" or "never")");
    const sim::ProfileResult notText =
        sim::loadProfileText(R"({"analytics": {"available": true, "builderTiming": 1}})", "p.json", nullptr);
    EXPECT_EQ(loadError(notText), "p.json: /analytics/builderTiming: expected a string, found an integer");

    const sim::ProfileResult good = sim::loadProfileText(
        R"({"analytics": {"available": true, "declined": ["e.x"], "builderTiming": "later"}})", "p.json", nullptr);
    ASSERT_TRUE(good.ok()) << loadError(good);
    ASSERT_TRUE((*good)->analytics().sendEventLazily("e.y", [] { return pv::Dictionary(); }));
    // The pending event shows that the loaded timing took effect: under "now" the builder would
    // have run at the send and nothing would be held.
    EXPECT_EQ((*good)->analytics().pending(), 1u);
    EXPECT_FALSE((*good)->analytics().sendEventLazily("e.x", [] { return pv::Dictionary(); }));
}

}  // namespace
