// The built tools against files that are not what they seem: named pipes,
// sockets, links and directories where a file is expected, a state directory
// that fills up, runs that are killed, and many runs at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/safe_files.hpp"
#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

namespace fs = std::filesystem;
using tooltest::TempDir;
using tooltest::ToolRun;

// Starts `copies` nandinfo runs at once, their output thrown away, and
// expects each to end with status 0; a run that hangs is ended by its alarm.
void runAtOnce(int copies, const std::vector<std::string>& args) {
    // The strings live in store and argv only points into them, so store must not change once argv
    // is filled. Both are built before the fork, which leaves the child no memory to allocate.
    std::vector<std::string> store{DIAG_TOOL_NANDINFO};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it never runs the test program's exit handlers or
        // flushes its copied buffers. Status 127 tells the parent that the tool could not be
        // started.
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::alarm(30);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // All copies are started before the first is waited for; waiting inside this loop would
        // run them one after another.
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A run ended by its alarm did not exit normally, so it fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// The alarm and the file size limit are both set in the child before execv and stay in force in
// the tool.
struct Limits {
    unsigned seconds = 20;    // the child is killed (SIGALRM) after this long
    long long fileSize = -1;  // RLIMIT_FSIZE in bytes; -1: none
};

// Runs nandinfo with its output in files of `dir`, so that nothing here can
// wait on the child; a child that hangs is ended by its alarm.
ToolRun nandinfo(const TempDir& dir, const std::vector<std::string>& args, Limits limits = {}) {
    // The format comes before the caller's arguments, which start with global options and go on to
    // the subcommand.
    std::vector<std::string> store{DIAG_TOOL_NANDINFO, "--format", "json"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The names are fixed, so two of these runs must not overlap in one directory. runAtOnce
    // throws its output away instead.
    const std::string outPath = dir.file(".run-out");
    const std::string errPath = dir.file(".run-err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // The limit holds for each file the run writes, its captured output included. A write past
        // it raises SIGXFSZ, which ends a process by default, and fails with EFBIG where the
        // signal is ignored or caught. A normal exit status therefore also shows that the tool got
        // past the signal.
        if (limits.fileSize >= 0) {
            const rlimit rl{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        ::alarm(limits.seconds);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ToolRun run;
    // A run ended by a signal gives -1, which matches no expected status, so a hang shows up as a
    // failed check.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = dir.read(".run-out");
    run.err = dir.read(".run-err");
    // The captured output is removed again, so the directory is left with the tool's own files and
    // those the test made.
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

// Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does in
// these tests, so a tool that opens it carelessly hangs until its alarm.
void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// A listening UNIX socket at `path`; the descriptor stays open for the test.
int makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    // The address starts out zeroed and the copy leaves the last byte alone, so the path stays
    // terminated. It has to fit into sun_path, which is short, so keep the names used here short
    // too.
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
    return fd;
}

void makeOld(const std::string& path) {
    // Sets access and modification time two minutes back, so the file looks like one left behind
    // by an earlier run.
    const timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(path.c_str(), old), 0) << path;
}

// Looks at the entry itself and does not follow a link, so a symbolic link is reported as such
// even when its target is missing.
fs::file_type typeAt(const std::string& path) { return fs::symlink_status(path).type(); }

std::size_t countLines(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    // Counts matching lines, not matches: a line that holds the text twice counts once. The tests
    // use this to show that a problem is said exactly once.
    for (const std::string& line : tooltest::lines(text)) n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

TEST(HostileFiles, AReportReplacesOnlyARegularFile) {
    const TempDir dir;
    const std::string state = dir.file("state");
    makeFifo(dir.file("pipe"));
    const int socket = makeSocket(dir.file("socket"));
    dir.write("elsewhere.html", "keep");
    fs::create_symlink(dir.file("elsewhere.html"), dir.file("link.html"));
    fs::create_symlink(dir.file("nowhere.html"), dir.file("dangling.html"));
    fs::create_directory(dir.file("folder"));

    // The type is what the path must still be after the run, and it also decides whether the
    // message ends with the advice for links.
    const struct {
        const char* name;
        const char* said;
        fs::file_type type;
    } cases[] = {
        {"pipe", "is a named pipe, not a regular file", fs::file_type::fifo},
        {"socket", "is a socket, not a regular file", fs::file_type::socket},
        {"link.html", "is a symbolic link", fs::file_type::symlink},
        {"dangling.html", "is a symbolic link", fs::file_type::symlink},
        {"folder", "Is a directory", fs::file_type::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = nandinfo(dir, {"--state", state, "report", "--html", dir.file(c.name)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        // The whole of standard error is compared, so a second message or a changed word fails
        // too. Only the two links get the advice to name the target.
        EXPECT_EQ(r.err, "nandinfo: report: " + dir.file(c.name) + ": cannot be written: " + c.said +
                             (c.type == fs::file_type::symlink ? "; name the file it points to instead\n" : "\n"));
        // A report that was written to a temporary file and renamed over the path would leave a
        // regular file here.
        EXPECT_EQ(typeAt(dir.file(c.name)), c.type);
    }
    // Neither link was followed: the existing target keeps its text, and the missing one was not
    // created.
    EXPECT_EQ(dir.read("elsewhere.html"), "keep");
    EXPECT_FALSE(fs::exists(dir.file("nowhere.html")));
    ::close(socket);

    // "-" is standard output: the page itself and nothing else.
    const ToolRun page = nandinfo(dir, {"--state", state, "report", "--html", "-"});
    EXPECT_EQ(page.exitCode, 0) << page.err;
    EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.out.substr(0, 80);
    EXPECT_TRUE(page.out.ends_with("</html>\n"));
}

TEST(HostileFiles, NothingWaitsOnANamedPipe) {
    const TempDir dir;
    const std::string state = dir.file("state");
    makeFifo(dir.file("pipe"));
    // An ordinary file for the --header case, so that the pipe is the only special file in that
    // run.
    dir.write("data.bin", std::string(64, '\0'));
    // The profile is a regular file, but one of its tunnel answers comes from the pipe next to it.
    // This covers a pipe that is reached through a profile and not from the command line.
    dir.write("buffer.json",
              R"({"registry": [{"id": "nand", "class": "ZorvaANS3NVMeController", "planes": ["IOService"],
                  "driver": {"kind": "nand-controller", "tunnel": {"13": {"file": "pipe"}}}}]})");
    const std::string pipe = dir.file("pipe");
    // One run for each way to name an input file: profile, log, buffer to decode, snapshot,
    // snapshot header, and a file named inside a profile.
    const std::vector<std::vector<std::string>> runs = {
        {"--device", pipe, "health"},
        {"--log", pipe, "health"},
        {"decode", "ftl", pipe},
        {"snapshot", pipe},
        {"snapshot", dir.file("data.bin"), "--header", pipe},
        {"--device", dir.file("buffer.json"), "health"},
    };
    for (const auto& args : runs) {
        std::vector<std::string> all{"--state", state};
        all.insert(all.end(), args.begin(), args.end());
        SCOPED_TRACE(args.front() + " " + args[1]);
        // A run that did wait on the pipe would be killed after 10 seconds and give -1 instead of
        // 2.
        const ToolRun r = nandinfo(dir, all, {.seconds = 10});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(countLines(r.err, "is a named pipe"), 1u) << r.err;
    }
    // The pipe is still a pipe, so the --log run did not replace it with a file either.
    EXPECT_EQ(typeAt(pipe), fs::file_type::fifo);
}

TEST(HostileFiles, SpecialFilesAndLinksInTheStateDirectoryAreLeftAlone) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // The folders are made beforehand so that the special files can be put in place before the
    // first run.
    for (const char* folder : {"state/analytics", "state/crashreporter", "state/preferences", "outside"}) {
        fs::create_directories(dir.file(folder));
    }
    // A pipe at the events, a link at the records, a link in place of the
    // submissions folder, a pipe at the tool's preferences.
    makeFifo(dir.file("state/analytics/events.jsonl"));
    // Starts out empty, so anything written through the link would show.
    dir.write("outside/records", "");
    fs::create_symlink(dir.file("outside/records"), dir.file("state/crashreporter/structured.jsonl"));
    fs::create_symlink(dir.file("outside"), dir.file("state/crashreporter/submissions"));
    makeFifo(dir.file("state/preferences/nandinfo.json"));

    const ToolRun collect = nandinfo(dir, {"--state", state, "collect", "--options", "2"}, {.seconds = 10});
    // Status 1 and not 2: the command line is fine and the collection ran, but its events could
    // not be stored.
    EXPECT_EQ(collect.exitCode, 1) << collect.err;
    EXPECT_EQ(countLines(collect.err, "nandinfo: warning: not written: " + state +
                                          "/analytics/events.jsonl: is a named pipe, not a regular file"),
              1u)
        << collect.err;

    const ToolRun dump = nandinfo(dir, {"--state", state, "dump-log"}, {.seconds = 10});
    EXPECT_EQ(dump.exitCode, 1) << dump.err;
    // One run meets all three obstacles and names each of them once, so the first refused write
    // does not stop the later ones. The last two messages hold the path twice, once for what was
    // to be written and once for what stood in the way.
    for (const std::string& file :
         {state + "/crashreporter/structured.jsonl: is a symbolic link",
          state + "/crashreporter/submissions: " + state + "/crashreporter/submissions: is a symbolic link",
          state + "/preferences/nandinfo.json: " + state + "/preferences/nandinfo.json: is a named pipe"}) {
        EXPECT_EQ(countLines(dump.err, "nandinfo: warning: not written: " + file), 1u) << file << "\n" << dump.err;
    }
    EXPECT_EQ(dir.read("outside/records"), "");
    // The folder still holds just the records file, so no report was written through the link that
    // replaced the submissions folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("outside")), fs::directory_iterator()), 1);
    EXPECT_EQ(typeAt(dir.file("state/analytics/events.jsonl")), fs::file_type::fifo);
    EXPECT_EQ(typeAt(dir.file("state/preferences/nandinfo.json")), fs::file_type::fifo);

    // The state directory itself may be a link.
    fs::create_directory(dir.file("real-state"));
    // Links are refused below the state directory, but the directory named with --state may be
    // one, and the files then land in its target.
    fs::create_symlink(dir.file("real-state"), dir.file("linked-state"));
    const ToolRun linked = nandinfo(dir, {"--state", dir.file("linked-state"), "dump-log"});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("real-state/crashreporter/structured.jsonl")));
}

// Every line parses but for cut-off fragments, and no line holds two records.
void expectWholeLines(const std::string& text, const std::string& start) {
    // In a helper, ASSERT returns only from the helper, so the calling test goes on after a
    // failure here.
    ASSERT_TRUE(text.empty() || text.back() == '\n');
    for (const std::string& line : tooltest::lines(text)) {
        // The search starts at position 1 to pass over the line's own beginning. Finding the start
        // text again means that two records ran together without a line break.
        EXPECT_EQ(line.find(start, 1), std::string::npos) << "two lines in one: " << line.substr(0, 200);
    }
}

TEST(HostileFiles, AFullStateDirectoryIsReportedAndLeavesNoHalfLine) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // A first line cut short by an earlier run, to be ended before the next.
    fs::create_directories(dir.file("state/analytics"));
    // The text stops in the middle of a key and has no line break, as after a write that was cut
    // off.
    dir.write("state/analytics/events.jsonl", R"({"event": "cut", "pay)");

    // Room for the fragment and a few kilobytes: the analytics events of the
    // collection are larger than that, and the state files are written under
    // the same limit.
    const ToolRun full = nandinfo(dir, {"--state", state, "collect", "--options", "2"}, {.fileSize = 4096});
    EXPECT_EQ(full.exitCode, 1) << full.err;
    // The warning comes once for the file, not once per event.
    EXPECT_EQ(countLines(full.err, "nandinfo: warning: not written: " + state + "/analytics/events.jsonl: "), 1u)
        << full.err;
    // The run's events go in together or not at all: the file is as the
    // earlier run left it, and the next run that has room ends the fragment.
    const std::string afterFull = dir.read("state/analytics/events.jsonl");
    // Exactly the old fragment: not even the line break that would end it was added, because
    // nothing is written unless all of it fits.
    EXPECT_EQ(afterFull, R"({"event": "cut", "pay)");
    const platform::files::JsonLines lines = platform::files::parseJsonLines(afterFull);
    EXPECT_EQ(lines.skipped, 1u);  // the fragment
    // No temporary file is left of a preference that could not be stored.
    for (const auto& entry : fs::recursive_directory_iterator(state)) {
        // Writing a preference goes through a temporary file with this prefix, which has to be
        // removed when the write fails.
        EXPECT_FALSE(entry.path().filename().string().starts_with(".nandinfo.json.")) << entry.path();
    }

    // With room again every event arrives whole, after what was there.
    const ToolRun roomy = nandinfo(dir, {"--state", state, "collect", "--options", "2"});
    EXPECT_EQ(roomy.exitCode, 0) << roomy.err;
    const platform::files::JsonLines after = platform::files::parseJsonLines(dir.read("state/analytics/events.jsonl"));
    // Still one bad line. Had the fragment not been ended first, the first new event would have
    // been glued to it and lost.
    EXPECT_EQ(after.skipped, 1u);
    // A collection with these options writes six events, and all of them have to be added to what
    // was there before.
    EXPECT_GE(after.values.size(), lines.values.size() + 6);

    // A log that cannot be written is said too.
    const ToolRun log = nandinfo(dir, {"--state", state, "--log", "/dev/full", "health"});
    // Writes to /dev/full always fail with "no space". The default device is healthy and would
    // give 0, so the 1 comes from the log alone.
    EXPECT_EQ(log.exitCode, 1);
    EXPECT_EQ(log.err, "nandinfo: warning: not written: /dev/full: No space left on device\n");
}

TEST(HostileFiles, AReadOnlyStateDirectoryIsReported) {
    const TempDir dir;
    const std::string state = dir.file("state");
    fs::create_directory(state);
    // Root writes through permissions; a read-only mount stops everyone.
    if (::geteuid() == 0) {
        // Mounts a small read-only file system over the state directory. That needs more than the
        // user id, in a container for instance, so the test is skipped when it fails.
        if (::system(("mount -t tmpfs -o size=64k,ro tmpfs " + state + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "running as root and cannot mount a read-only file system";
        }
    } else {
        // Without the write permission the directory can still be entered and listed, but nothing
        // can be created in it.
        fs::permissions(state, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Both runs are made before anything is checked, so that the directory can be restored first.
    const ToolRun dump = nandinfo(dir, {"--state", state, "dump-log"});
    const ToolRun collect = nandinfo(dir, {"--state", state, "collect", "--options", "2"});
    // Undone ahead of the checks, because a mounted or write-protected directory would also get in
    // the way of removing the temporary one.
    if (::geteuid() == 0) {
        EXPECT_EQ(::system(("umount " + state).c_str()), 0);
    } else {
        fs::permissions(state, fs::perms::owner_all);
    }
    EXPECT_EQ(dump.exitCode, 1) << dump.err;
    // The dump itself worked, so the result stays true. Only the exit status and the warnings tell
    // that nothing was stored.
    EXPECT_EQ(pv::fromJson(dump.out).valueOr(pv::Value()).get("result"), pv::Bool(true)) << dump.out;
    EXPECT_EQ(countLines(dump.err, "nandinfo: warning: not written: "), 3u) << dump.err;
    EXPECT_EQ(collect.exitCode, 1) << collect.err;
    EXPECT_EQ(countLines(collect.err, "nandinfo: warning: not written: " + state + "/analytics/events.jsonl"), 1u)
        << collect.err;
}

TEST(HostileFiles, OneWeeklyReportWhateverRunsAtOnce) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // All 24 runs find no report at first, so several may try to write the first one at the same
    // moment.
    runAtOnce(24, {"--state", state, "--format", "json", "dump-log"});
    std::size_t reports = 0;
    for (const auto& f : fs::directory_iterator(dir.file("state/crashreporter/submissions"))) {
        reports += f.path().filename().string().find("_StorageStatus_") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(reports, 1u);
    const std::string records = dir.read("state/crashreporter/structured.jsonl");
    // Appends from different runs must not mix. Each record has to start on a line of its own.
    expectWholeLines(records, "{\"type\"");
    // No line is skipped by the parser, so none was torn either.
    EXPECT_EQ(platform::files::parseJsonLines(records).skipped, 0u);
}

TEST(HostileFiles, RunsCollectingAtOnceEachAppendTheirEventsTogether) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // A single run, in a state directory of its own, gives the order of event names to compare
    // with. The shared directory stays empty until the parallel runs start.
    const ToolRun one = nandinfo(dir, {"--state", dir.file("one"), "collect", "--options", "2"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    std::vector<std::string> runOrder;
    for (const std::string& line : tooltest::lines(dir.read("one/analytics/events.jsonl"))) {
        runOrder.push_back(pv::fromJson(line)->get("event").str());
    }
    // The comparison below takes the line number modulo six, so it only holds if a run writes
    // exactly six events.
    ASSERT_EQ(runOrder.size(), 6u);

    runAtOnce(12, {"--state", state, "--format", "json", "collect", "--options", "2"});
    // Every run's six events whole and one after the other, never mixed with
    // another run's.
    const std::vector<std::string> all = tooltest::lines(dir.read("state/analytics/events.jsonl"));
    // 12 runs of 6 events make 72 lines. Fewer would mean that one run overwrote another's.
    ASSERT_EQ(all.size(), 12u * 6u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto parsed = pv::fromJson(all[i]);
        ASSERT_TRUE(parsed) << all[i].substr(0, 200);
        EXPECT_EQ(parsed->get("event").str(), runOrder[i % 6]) << "line " << i;
    }
}

TEST(HostileFiles, KilledRunsTearNoLaterLineAndTheirLitterGoes) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // The command is started by hand, because nandinfo() above waits for the run to end and this
    // test has to kill it midway.
    std::vector<std::string> store{DIAG_TOOL_NANDINFO, "--state",   state, "--format", "json",
                                   "collect",          "--options", "2"};
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Killed at moments spread over a run's length.
    for (int i = 0; i < 40; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The delays go from 5 to 124 milliseconds: i = 0 waits 5, i = 17 waits 5 + 119, and i =
        // 18 wraps round to 5 + 6. SIGKILL cannot be caught, so the tool gets no chance to clean
        // up. A run that has already ended is not yet reaped, so killing it does nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + (i * 7) % 120));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // Runs undisturbed on whatever the killed runs left behind, and has to succeed without any
    // repair by hand.
    const ToolRun last = nandinfo(dir, {"--state", state, "collect", "--options", "2"});
    EXPECT_EQ(last.exitCode, 0) << last.err;
    const std::string events = dir.read("state/analytics/events.jsonl");
    expectWholeLines(events, "{\"event\"");
    // The last run's events are all there, whole, at the end.
    const platform::files::JsonLines parsed = platform::files::parseJsonLines(events);
    // At least six values mean at least six lines. With fewer, the unsigned subtraction below
    // would wrap round to a huge index.
    ASSERT_GE(parsed.values.size(), 6u);
    const std::vector<std::string> all = tooltest::lines(events);
    for (std::size_t i = all.size() - 6; i < all.size(); ++i) EXPECT_TRUE(pv::fromJson(all[i]).ok()) << all[i];

    // Temporary files of killed writers: the old ones of this project's
    // patterns go, a fresh one and any other file stay.
    const std::string prefs = state + "/preferences/";
    const std::string subs = state + "/crashreporter/submissions/";
    fs::create_directories(subs);
    fs::create_directories(prefs);
    // The first two names match a temporary file's pattern and are made old. The third matches but
    // is new, the fourth has the wrong ending, and the last lacks the leading dot.
    for (const std::string& name :
         {prefs + ".nandinfo.json.Ab12Cd", subs + ".submission-Xy34Zw", prefs + ".nandinfo.json.Fresh1",
          subs + ".submission-notours.txt", prefs + "nandinfo.json.Ab12Cd"}) {
        std::FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr) << name;
        std::fclose(f);
        // All but the fresh file are made old, so age alone saves that one and the name alone
        // saves the last two.
        if (name.find("Fresh") == std::string::npos) makeOld(name);
    }
    // One dump-log tidies both the preferences and the submissions folder.
    const ToolRun dump = nandinfo(dir, {"--state", state, "dump-log"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_FALSE(fs::exists(prefs + ".nandinfo.json.Ab12Cd"));
    EXPECT_FALSE(fs::exists(subs + ".submission-Xy34Zw"));
    // A file this young may belong to a writer that is still running, and removing it would break
    // that write.
    EXPECT_TRUE(fs::exists(prefs + ".nandinfo.json.Fresh1"));
    EXPECT_TRUE(fs::exists(subs + ".submission-notours.txt"));
    EXPECT_TRUE(fs::exists(prefs + "nandinfo.json.Ab12Cd"));
}

TEST(HostileFiles, EmptyAndSpacedOptionValuesAreRefused) {
    const TempDir dir;
    // The expected text is the whole of standard error, line break included.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--state", "", "health"}, "nandinfo: --state: the value is empty\n"},
        {{"--now", "", "health"}, "nandinfo: --now: the value is empty\n"},
        {{"--now", "2026-12-20T12:00:00Z ", "health"},
         "nandinfo: --now: not an ISO-8601 date: \"2026-12-20T12:00:00Z \" (it holds white space)\n"},
        {{"--now", "\t2026-12-20T12:00:00Z", "health"},
         "nandinfo: --now: not an ISO-8601 date: \"\t2026-12-20T12:00:00Z\" (it holds white space)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = c.args;
        // The case that tests --state itself brings its own value. The others get a real
        // directory, so that the bad date is the only thing wrong.
        if (args.front() != "--state") args.insert(args.begin(), {"--state", dir.file("state")});
        const ToolRun r = nandinfo(dir, args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(r.out, "");
    }
}

TEST(HostileFiles, ProfilesAreCheckedBeforeTheyAreReadAndEchoedShort) {
    const TempDir dir;
    const std::string state = dir.file("state");
    // A profile past the cap is refused from its size alone (the file is sparse).
    {
        const int fd = ::open(dir.file("huge.json").c_str(), O_WRONLY | O_CREAT, 0644);
        // (16 << 20) + 1 is 16777217, one byte over the limit of 16777216. Growing the file this
        // way writes no data, so it takes up next to no disk space.
        ASSERT_EQ(::ftruncate(fd, (16ll << 20) + 1), 0);
        ::close(fd);
    }
    const ToolRun huge = nandinfo(dir, {"--state", state, "--device", dir.file("huge.json"), "health"});
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_EQ(huge.err, dir.file("huge.json") + ": cannot read the profile: file is larger than 16777216 bytes\n");

    // The offending text of an error is shown cut short.
    const std::string longName(5000, 'k');
    dir.write("long.json", "{\"" + longName + "\": 1}");
    const ToolRun named = nandinfo(dir, {"--state", state, "--device", dir.file("long.json"), "health"});
    EXPECT_EQ(named.exitCode, 2);
    // The message may be longer than the path by less than 200 characters, although the bad name
    // alone has 5000.
    EXPECT_LT(named.err.size(), dir.file("long.json").size() + 200) << named.err.size();
    EXPECT_NE(named.err.find("k... unknown member"), std::string::npos) << named.err;
    std::size_t run = 0, longest = 0;
    // Finds the longest stretch without a space or line break. The path at the front is left out,
    // since it could be longer than the limit itself.
    for (const char c : named.err.substr(dir.file("long.json").size())) {
        run = c == ' ' || c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    // At most 80 characters of the name are shown, followed by the three dots.
    EXPECT_LE(longest, 80u + 3u) << named.err;
}

}  // namespace
