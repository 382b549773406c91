// The simulated device's system services: the main queue and the
// device-information service that needs it, the boot-time call, and the
// services that answer from profile members.
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "support/sim_fixture.hpp"

namespace {

// The tests set profile members through the fixture's `device`, and the platform:: accessors then
// answer from that same device, with no step in between to reload a service.
class SimSystemServices : public SimTest {};

// Runs `work` on a thread that is not the process's first.
template <typename Work> void onOtherThread(Work work) {
    // An exception that escapes `work` ends the whole process through std::terminate, so anything
    // that may throw has to be caught inside it, as EXPECT_THROW does further down.
    std::thread thread(work);
    // Joining before the return keeps the caller's locals alive while `work` uses them by
    // reference, and lets the caller read its results without a lock.
    thread.join();
}

TEST_F(SimSystemServices, TheFirstThreadIsTheMainQueueAndRunsWorkInline) {
    platform::MainQueue& queue = platform::mainQueue();
    EXPECT_TRUE(queue.isMainQueue());
    // A default id stands for no thread, so the comparison below also fails if the work never ran.
    std::thread::id ranOn;
    EXPECT_TRUE(queue.runSync([&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The lambda's locals are captured by reference and read right after runSync. That works because
// runSync returns once the work has finished on the other thread, not when it is queued.
TEST_F(SimSystemServices, OtherThreadsHandWorkToTheQueuesOwnThreadAndWait) {
    platform::MainQueue& queue = platform::mainQueue();
    onOtherThread([&] {
        EXPECT_FALSE(queue.isMainQueue());
        std::thread::id ranOn;
        bool wasMain = false;
        bool nestedRan = false;
        // The nested call comes from the queue's own thread. If it were queued and waited for like
        // a call from another thread, that thread would wait for itself and the test would hang.
        EXPECT_TRUE(queue.runSync([&] {
            ranOn = std::this_thread::get_id();
            wasMain = queue.isMainQueue();
            // Work on the queue that asks the queue again runs at once.
            queue.runSync([&] { nestedRan = true; });
        }));
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_TRUE(wasMain);
        EXPECT_TRUE(nestedRan);
    });
}

TEST_F(SimSystemServices, WorkFromManyThreadsRunsOneAtATime) {
    platform::MainQueue& queue = platform::mainQueue();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Left a plain int on purpose: if two pieces of work ran at once, increments could be lost and
    // the total would fall short.
    int done = 0;  // only touched on the queue
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 50; ++j) {
                queue.runSync([&] {
                    // fetch_add returns the value from before the addition. Work that runs alone
                    // sees 0; work that starts while another piece is still inside sees 1 or more
                    // and counts an overlap.
                    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                    ++done;
                    inside.fetch_sub(1);
                });
            }
        });
    }
    // The joins come before the checks, so no thread is still adding when the plain counter is
    // read.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    // 8 threads times 50 calls.
    EXPECT_EQ(done, 400);
}

TEST_F(SimSystemServices, AnExceptionInTheWorkReachesTheCaller) {
    platform::MainQueue& queue = platform::mainQueue();
    onOtherThread([&] {
        // The work throws on the queue's thread, yet the exception comes out of runSync on the
        // calling thread with its type intact. Left on the queue's thread, it would end the
        // process.
        EXPECT_THROW(queue.runSync([] { throw std::runtime_error("boom"); }), std::runtime_error);
        // The queue keeps serving.
        bool ran = false;
        EXPECT_TRUE(queue.runSync([&] { ran = true; }));
        EXPECT_TRUE(ran);
    });
}

// Uses a queue of its own, without the fixture, so that stopping it leaves no stopped queue behind
// for other tests.
TEST(SimMainQueue, AStoppedQueueRunsNothingMore) {
    sim::SimMainQueue queue;
    // Shows that the queue serves other threads at first, so the refusal below is the effect of
    // stop().
    onOtherThread([&] { EXPECT_TRUE(queue.runSync([] {})); });
    queue.stop();
    // Stopping twice must be harmless.
    queue.stop();
    onOtherThread([&] {
        bool ran = false;
        // The false result is how a caller learns that its work was dropped. It has to come back
        // at once, since waiting for a stopped queue would never end.
        EXPECT_FALSE(queue.runSync([&] { ran = true; }));
        EXPECT_FALSE(ran);
        EXPECT_FALSE(queue.isMainQueue());
    });
}

TEST(SimMainQueue, ADeviceGoingAwayEndsItsQueue) {
    auto device = std::make_unique<sim::Device>();
    // The shared pointer keeps the platform object alive past its device, so the last call goes to
    // a live queue object that has stopped serving rather than to freed memory.
    const std::shared_ptr<platform::Platform> kept = device->platform();
    onOtherThread([&] { EXPECT_TRUE(kept->mainQueue->runSync([] {})); });
    // Destroying the device has to stop the queue even though someone still holds the platform.
    device.reset();
    onOtherThread([&] { EXPECT_FALSE(kept->mainQueue->runSync([] {})); });
}

TEST_F(SimSystemServices, DeviceInformationAnswersOnlyOnTheMainQueue) {
    device.setMember("deviceInfo", pv::Dictionary({{"systemVersion", pv::String("17.2")}}));
    platform::DeviceInformation& information = platform::deviceInformation();
    EXPECT_EQ(information.copyOperatingSystemVersion(), pv::String("17.2"));
    onOtherThread([&] {
        // Off the main queue the answer is none, although the member is set. Callers on other
        // threads have to wrap the call in runSync, as the next lines do.
        EXPECT_TRUE(information.copyOperatingSystemVersion().isNone());
        pv::Value onQueue;
        platform::mainQueue().runSync([&] { onQueue = information.copyOperatingSystemVersion(); });
        EXPECT_EQ(onQueue, pv::String("17.2"));
    });
}

// The two time fields keep their zeros when the read fails, so they mean something only if `ok` is
// true.
struct BootRead {
    bool ok = false;
    std::size_t length = 0;
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
};

BootRead readBootTime(std::vector<int> name = {platform::kCtlKern, platform::kKernBootTime},
                      std::size_t bufferSize = sizeof(platform::BootTimeRecord)) {
    // The filler makes bytes the service leaves unwritten show up as odd numbers instead of
    // passing for zeros.
    std::vector<std::uint8_t> buffer(bufferSize, 0xee);
    BootRead r;
    // A starting value that no read here produces, so a caller can tell whether a failed read
    // touched the length. It is far above the buffer's size, so a service that took it for the
    // capacity would accept a buffer that is too short.
    r.length = 12345;
    r.ok = platform::systemInformation().read(name, buffer, r.length);
    // The size check keeps the copies inside the buffer when a test asks for a smaller one.
    if (r.ok && buffer.size() >= sizeof(platform::BootTimeRecord)) {
        std::memcpy(&r.seconds, buffer.data(), sizeof r.seconds);
        // The record holds 64-bit seconds at byte 0 and 32-bit microseconds at byte 8; with the 4
        // bytes after them it comes to the 16 the length reports.
        std::memcpy(&r.microseconds, buffer.data() + 8, sizeof r.microseconds);
    }
    return r;
}

TEST_F(SimSystemServices, BootTimeIsTheClocksBootInSecondsAndMicroseconds) {
    // A quarter second is exact in binary, so the 250000 microseconds need no tolerance.
    device.setBootTime(1797667200.25);
    BootRead r = readBootTime();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.length, 16u);
    EXPECT_EQ(r.seconds, 1797667200);
    EXPECT_EQ(r.microseconds, 250000);
    // Before 1970 the microseconds still count up from the whole second below.
    device.setBootTime(-1.75);
    r = readBootTime();
    // -1.75 is -2 s plus 0.25 s. Cutting toward zero would give -1 s and -750000 microseconds
    // instead.
    EXPECT_EQ(r.seconds, -2);
    EXPECT_EQ(r.microseconds, 250000);
}

TEST_F(SimSystemServices, BootTimeFailsWhereItShould) {
    device.setBootTime(1797667200);
    // The name has to match as a whole: a different last number, a missing one and an extra one
    // all fail.
    EXPECT_FALSE(readBootTime({1, 22}).ok);
    EXPECT_FALSE(readBootTime({1}).ok);
    EXPECT_FALSE(readBootTime({1, 21, 0}).ok);
    // One byte less than the record needs. The read is refused outright, and the length stays as
    // the caller set it.
    const BootRead small = readBootTime({1, 21}, 15);
    EXPECT_FALSE(small.ok);
    EXPECT_EQ(small.length, 12345u);
    // Not a number has no whole second to round down to, so the read fails instead of converting
    // it.
    device.setBootTime(std::nan(""));
    EXPECT_FALSE(readBootTime().ok);
    // A good boot time again, so that the next failure can come only from the `fails` list, whose
    // entries are whole names.
    device.setBootTime(1797667200);
    device.setMember("systemInformation",
                     pv::Dictionary({{"fails", pv::Array({pv::Array({pv::I32(1), pv::I32(21)})})}}));
    EXPECT_FALSE(readBootTime().ok);
}

TEST_F(SimSystemServices, ItemAttributesAnswerByPathWhateverItsTrailingSlashes) {
    device.setMember("fileAttributes",
                     pv::Dictionary({{"/var/root", pv::Dictionary({{"creationDate", pv::Date(1000)}})},
                                     {"/", pv::Dictionary({{"creationDate", pv::Date(5)}})}}));
    platform::FileAttributes& attributes = platform::fileAttributes();
    EXPECT_EQ(attributes.creationDate("/var/root/"), 1000.0);
    EXPECT_EQ(attributes.creationDate("/var/root//"), 1000.0);
    EXPECT_EQ(attributes.creationDate("/var/root"), 1000.0);
    // The root consists of nothing but a trailing slash; stripping it would leave an empty path
    // and lose the entry.
    EXPECT_EQ(attributes.creationDate("/"), 5.0);
    // A parent of a listed path is not listed itself, and the empty path is not taken for the
    // root.
    EXPECT_FALSE(attributes.creationDate("/var").has_value());
    EXPECT_FALSE(attributes.creationDate("").has_value());
}

TEST_F(SimSystemServices, AttestationStepsFailAsTheProfileSays) {
    platform::KeyAttestation& attestation = platform::keyAttestation();
    pv::Value error;
    EXPECT_EQ(attestation.copyKey(0, error), nullptr);
    EXPECT_EQ(error.describe(), "no attestation key of type 0");

    device.setMember("attestation", pv::Dictionary({{"publicKey", pv::Data(std::vector<std::uint8_t>{4, 2})}}));
    // Cleared before the call, so the text checked next comes from this call and not from the one
    // before.
    error = {};
    EXPECT_EQ(attestation.copyKey(1, error), nullptr);
    EXPECT_EQ(error.describe(), "no attestation key of type 1");
    error = {};
    // With a public key in the profile, type 0 has a key while type 1 still has none.
    const auto key = attestation.copyKey(0, error);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(error.isNone());
    const auto publicKey = key->copyPublicKey();
    ASSERT_NE(publicKey, nullptr);
    EXPECT_EQ(publicKey->copyExternalRepresentation(error), pv::Data(std::vector<std::uint8_t>{4, 2}));
    EXPECT_TRUE(error.isNone());
}

TEST_F(SimSystemServices, TheOtherServicesAnswerFromTheirMembers) {
    pv::Value error;
    // A missing member is no failure: the record is none and the error stays none too.
    EXPECT_TRUE(platform::activation().copyActivationRecord(error).isNone());
    EXPECT_TRUE(error.isNone());
    device.setMember("activation", pv::Dictionary({{"DeviceConfigurationFlags", pv::I32(6)}}));
    EXPECT_EQ(platform::activation().copyActivationRecord(error),
              pv::Dictionary({{"DeviceConfigurationFlags", pv::I32(6)}}));

    EXPECT_FALSE(platform::crashReporter().isDiagnosticSubmissionAllowed());
    device.setMember("crashReporter", pv::Dictionary({{"submissionAllowed", pv::Bool(true)}}));
    EXPECT_TRUE(platform::crashReporter().isDiagnosticSubmissionAllowed());

    EXPECT_FALSE(platform::generalLogCollector().latestUserLog().has_value());
    device.setMember("userLog", pv::Dictionary({{"updateDate", pv::Date(77)}}));
    const auto record = platform::generalLogCollector().latestUserLog();
    ASSERT_TRUE(record.has_value());
    // Dates are optional one by one, so a log with just an update date is still a record.
    EXPECT_FALSE(record->restoreDate.has_value());
    EXPECT_EQ(record->updateDate, 77.0);

    // The number asked for is looked up as its decimal text, 1 as "1". The entry for 2 is there
    // but is not a string, so it answers none like the absent 0.
    device.setMember("persistentIds", pv::Dictionary({{"1", pv::String("M")}, {"2", pv::I32(5)}}));
    EXPECT_TRUE(platform::persistentIdentifiers().copyIdentifier(0).isNone());
    EXPECT_EQ(platform::persistentIdentifiers().copyIdentifier(1), pv::String("M"));
    EXPECT_TRUE(platform::persistentIdentifiers().copyIdentifier(2).isNone());

    // The caller's copy is its own.
    device.setMember("installedVersion", pv::Dictionary({{"ProductVersion", pv::String("17.2")}}));
    // Changes a temporary copy. If the service handed out its own dictionary, the second read
    // would see "changed".
    platform::installedVersion().copyVersionRecord().set("ProductVersion", pv::String("changed"));
    EXPECT_EQ(platform::installedVersion().copyVersionRecord().get("ProductVersion"), pv::String("17.2"));
}

TEST(StandInServices, AnswerNotAvailable) {
    // With no current platform the accessors still return objects that can be called, so callers
    // need no null check before using a service.
    platform::setCurrent(nullptr);
    pv::Value error;
    EXPECT_TRUE(platform::activation().copyActivationRecord(error).isNone());
    EXPECT_EQ(platform::keyAttestation().copyKey(0, error), nullptr);
    EXPECT_EQ(platform::accessibility().voiceOverState(), 0);
    EXPECT_TRUE(platform::persistentIdentifiers().copyIdentifier(0).isNone());
    EXPECT_TRUE(platform::deviceInformation().copyOperatingSystemVersion().isNone());
    // False even on the process's first thread, which counts as the main queue under the fixture.
    EXPECT_FALSE(platform::mainQueue().isMainQueue());
    bool ran = false;
    EXPECT_FALSE(platform::mainQueue().runSync([&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(platform::installedVersion().copyVersionRecord().isNone());
    EXPECT_TRUE(platform::bundleInformation().copyInfoValue("PVBundleVersion").isNone());
    EXPECT_FALSE(platform::generalLogCollector().latestUserLog().has_value());
    EXPECT_EQ(platform::sharedDateFormatter().formatterWithType(0), nullptr);
    EXPECT_FALSE(platform::fileAttributes().creationDate("/var/root/").has_value());
    // The full 16 bytes of a boot-time record, so the failure cannot be blamed on a short buffer.
    std::uint8_t buffer[16] = {};
    std::size_t length = 0;
    const int name[] = {1, 21};
    EXPECT_FALSE(platform::systemInformation().read(name, buffer, length));
    EXPECT_FALSE(platform::crashReporter().isDiagnosticSubmissionAllowed());
}

}  // namespace
