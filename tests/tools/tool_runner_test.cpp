// The frame around a tool's work, run in this process.
#include "tools/common/tool_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "nandinfo/analytics/options.hpp"
#include "platform/platform.hpp"
#include "platform/safe_files.hpp"
#include "pv/json.hpp"
#include "support/sim_fixture.hpp"
#include "tool_process.hpp"

namespace {

// What one in-process run left behind; code stays -1 until parse or execute supplies one.
struct Execution {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the frame in two stages. When parse returns a code, that ends the run: `run` is not called
// and the messages come from the string stream. Otherwise execute does the work, and its output is
// captured from the process's real stdout and stderr.
Execution execute(std::vector<std::string> args, const tools::ToolRunner::Run& run) {
    tools::ToolRunner runner({"tool", "9.9"}, "test tool");
    args.insert(args.begin(), "tool");
    std::vector<const char*> argv;
    // These pointers refer to the strings in args, so the program name has to be inserted before
    // this loop.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Execution e;
    if (const auto done = runner.parse(static_cast<int>(argv.size()), argv.data(), {}, out, err)) {
        e.code = *done;
        e.err = err.str();
        return e;
    }
    // Capture starts only after parsing, which writes to the streams it is given.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    e.code = runner.execute(run);
    e.out = testing::internal::GetCapturedStdout();
    e.err = testing::internal::GetCapturedStderr();
    return e;
}

// The callback copies what it sees into outer variables, since the device is current only while
// the run lasts. The clock should read 1797792202 seconds since 1970: 20807 days of 86400 seconds,
// plus 67402 for 18:43:22.
TEST(ToolRunner, TheWorkSeesTheDeviceAsTheOptionsSetIt) {
    const tooltest::TempDir dir;
    double now = 0;
    std::string stateDir, tmpDir;
    const Execution e = execute(
        {"--state", dir.file("state"), "--tmp", dir.file("t"), "--now", "2026-12-20T18:43:22Z", "--format", "json"},
        [&](tools::Session& session) {
            now = platform::clock().now();
            stateDir = session.device.stateDir();
            tmpDir = platform::host().temporaryDirectory();
            expectNoLeftoverHandles(session.device);
            tools::Outcome o;
            o.result = pv::U32(3);
            return o;
        });
    EXPECT_EQ(e.code, 0) << e.err;
    EXPECT_EQ(now, 1797792202.0);
    EXPECT_EQ(stateDir, dir.file("state"));
    EXPECT_EQ(tmpDir, dir.file("t"));
    EXPECT_EQ(pv::fromJson(e.out).valueOr(pv::Value()).get("result"), pv::I64(3));
    // The device is gone with the run; nothing may still point at it.
    EXPECT_EQ(platform::current(), nullptr);
}

// Two ways to reach exit code 1. A returned failure still prints its JSON, with the error as a
// member. An exception leaves stdout empty and puts one line on stderr, prefixed with the tool's
// name.
TEST(ToolRunner, FailureAndEscapedExceptionsExitOne) {
    const tooltest::TempDir dir;
    const Execution failed = execute({"--state", dir.path(), "--format", "json"}, [](tools::Session&) {
        tools::Outcome o;
        o.result = pv::Bool(false);
        o.error = "CopyDravonNANDInfo: no controller";
        o.success = false;
        return o;
    });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(pv::fromJson(failed.out).valueOr(pv::Value()).get("error").str(), "CopyDravonNANDInfo: no controller");

    const Execution thrown =
        execute({"--state", dir.path()}, [](tools::Session&) -> tools::Outcome { throw std::runtime_error("boom"); });
    EXPECT_EQ(thrown.code, 1);
    EXPECT_EQ(thrown.out, "");
    EXPECT_EQ(thrown.err, "tool: internal error: boom\n");
    EXPECT_EQ(platform::current(), nullptr);
}

TEST(ToolRunner, ARunsAnalyticsEventsReachTheDiskWithOneFlushAtItsEnd) {
    const tooltest::TempDir dir;
    // The counter runs on for the whole process, so earlier tests may have raised it; only
    // differences from this value mean anything.
    const std::uint64_t before = platform::files::appendFlushCount();
    std::uint64_t duringTheWork = 0;
    // What `nandinfo collect --options 1` does, on an analytics day of the default device.
    const Execution e = execute(
        {"--state", dir.file("state"), "--now", "2026-12-20T12:00:00Z", "--format", "json"}, [&](tools::Session&) {
            tools::Outcome o;
            o.result = nandinfo::CopyNANDInfoWithOptions(nandinfo::kNANDInfoOptionLogFTLToKavix);
            // Taken inside the callback, after the events were logged but before the run ends.
            // Zero here and one afterwards show that the flush belongs to the end of the run, not
            // to single events.
            duringTheWork = platform::files::appendFlushCount() - before;
            return o;
        });
    EXPECT_EQ(e.code, 0) << e.err;
    EXPECT_EQ(duringTheWork, 0u);
    EXPECT_EQ(platform::files::appendFlushCount() - before, 1u);
    const platform::files::JsonLines events = platform::files::parseJsonLines(dir.read("state/analytics/events.jsonl"));
    EXPECT_EQ(events.values.size(), 6u + 36u);
    EXPECT_EQ(events.skipped, 0u);
}

// A regular file stands where the state directory should be. The run must end with code 2 and a
// single line on stderr, before the callback gets a chance to run.
TEST(ToolRunner, StateThatCannotBeADirectoryIsAUsageError) {
    const tooltest::TempDir dir;
    dir.write("file", "x");
    bool ran = false;
    const Execution e = execute({"--state", dir.file("file")}, [&](tools::Session&) {
        ran = true;
        return tools::Outcome{};
    });
    EXPECT_EQ(e.code, 2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
}

}  // namespace
