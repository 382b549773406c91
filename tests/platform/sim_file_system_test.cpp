// File-system statistics of the simulated device: the profile's volumes, the
// machine's answer for every other path, the stand-in, and bad members.
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/profile.hpp"
#include "support/sim_fixture.hpp"

namespace {

using platform::FileSystemStatistics;

// What the machine itself says, as the simulated device should pass it on.
FileSystemStatistics machine(const char* path) {
    // The check is an EXPECT because gtest's ASSERT macros return without a value and so need a
    // void function. If the call fails, the test is marked failed and goes on with what st holds.
    struct statvfs st {};
    EXPECT_EQ(::statvfs(path, &st), 0) << path;
    // f_blocks is counted in units of f_frsize, so that is the size that belongs with it; f_bsize
    // stands in only where f_frsize is zero.
    return {static_cast<std::uint64_t>(st.f_blocks),
            static_cast<std::uint64_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize)};
}

TEST(SimFileSystem, ProfileVolumesAnswerFromTheProfileAndOtherPathsFromTheMachine) {
    auto device = loadProfileOrFail(
        R"({"fileSystem": {"/": {"blocks": 6291456, "blockSize": {"$u32": 4096}}, "/private/var": null}})");
    ASSERT_TRUE(device);
    device->install();

    // The odd starting values make an answer that was never written show up as a mismatch.
    FileSystemStatistics out{1, 2};
    ASSERT_TRUE(platform::fileSystem().statistics("/", out));
    EXPECT_EQ(out.blockCount, 6291456u);
    EXPECT_EQ(out.blockSize, 4096u);

    out = {1, 2};
    // A null member makes its path fail; it does not hand the question on to the machine.
    EXPECT_FALSE(platform::fileSystem().statistics("/private/var", out));
    EXPECT_EQ(out.blockCount, 1u);  // a failed call leaves the answer alone
    EXPECT_EQ(out.blockSize, 2u);

    // The profile lists "/", but that entry speaks for that exact path only: "/tmp" lies below it
    // and still gets the machine's figures.
    const FileSystemStatistics tmp = machine("/tmp");
    ASSERT_TRUE(platform::fileSystem().statistics("/tmp", out));
    EXPECT_EQ(out.blockCount, tmp.blockCount);
    EXPECT_EQ(out.blockSize, tmp.blockSize);

    // Neither the profile nor the machine knows this path, so the machine's failure comes through
    // as false.
    EXPECT_FALSE(platform::fileSystem().statistics("/no/such/directory/here", out));
    platform::setCurrent(nullptr);
}

// A suite cannot mix TEST and TEST_F, so the tests that need the fixture's device get a suite name
// of their own.
class SimFileSystemDevice : public SimTest {};

TEST_F(SimFileSystemDevice, WithoutTheMemberIsTheMachinesAndCountsAsAFallibleCall) {
    const FileSystemStatistics root = machine("/");
    FileSystemStatistics out{};
    ASSERT_TRUE(platform::fileSystem().statistics("/", out));
    EXPECT_EQ(out.blockCount, root.blockCount);
    EXPECT_EQ(out.blockSize, root.blockSize);

    // Arms the injector for the very next fallible call: had 1 been counted so far, call 2 would
    // fail. The same query succeeded just above, so the refusal shows that statistics() is
    // counted.
    device.faults().failAt = device.faults().calls + 1;
    EXPECT_FALSE(platform::fileSystem().statistics("/", out));
}

TEST(SimFileSystem, WithoutAPlatformTheStatisticsAreNotAvailable) {
    platform::setCurrent(nullptr);
    FileSystemStatistics out{};
    // The root directory exists on the machine, yet without a current platform nothing is asked of
    // it.
    EXPECT_FALSE(platform::fileSystem().statistics("/", out));
}

TEST(SimFileSystem, BadMembersNameTheProblem) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Places are written as JSON pointers, in which a slash inside a name becomes ~1, so the
    // volume "/" appears as /fileSystem/~1. The 64-bit limit applies to the product:
    // 18446744073709551615 blocks fit by themselves, but not times 2.
    const Case cases[] = {
        {R"({"fileSystem": []})", "p.json: /fileSystem: expected an object, found an array"},
        {R"({"fileSystem": {"data": {"blocks": 1, "blockSize": 1}}})",
         R"(p.json: /fileSystem/data: "data" is not an absolute path)"},
        {R"({"fileSystem": {"/": {"blocks": 1}}})", R"(p.json: /fileSystem/~1: missing member "blockSize")"},
        {R"({"fileSystem": {"/": {"blocks": 1, "blockSize": 1, "free": 0}}})",
         R"(p.json: /fileSystem/~1/free: unknown member "free")"},
        {R"({"fileSystem": {"/": {"blocks": -1, "blockSize": 4096}}})",
         "p.json: /fileSystem/~1/blocks: a count cannot be negative"},
        {R"({"fileSystem": {"/": {"blocks": 1.5, "blockSize": 4096}}})",
         "p.json: /fileSystem/~1/blocks: expected an integer, found a number"},
        {R"({"fileSystem": {"/": {"blocks": {"$u64": 18446744073709551615}, "blockSize": 2}}})",
         "p.json: /fileSystem/~1: blocks x blockSize does not fit in 64 bits"},
        {R"({"fileSystem": {"/": 7}})", "p.json: /fileSystem/~1: expected an object, found an integer"},
    };
    for (const Case& c : cases) {
        const sim::ProfileResult result = sim::loadProfileText(c.text, "p.json", nullptr);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(loadError(result), c.error) << c.text;
    }
}

}  // namespace
