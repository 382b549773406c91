// What one host run costs: a `diagreport Storage` process on the default
// device, from spawn to exit, beside a `nandinfo --version` process, which
// starts the same kind of program and does nothing. Both are the binaries of
// this build (the paths come from CMake); and that one beside a C++ program
// that does nothing at all. Each case is timed alternately with its baseline.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "bench_support.hpp"
#include "platform/sim/private_directory.hpp"

extern char** environ;

namespace {

// Runs the program to its end with its output thrown away; its exit status,
// or -1 when it could not be started or did not exit normally.
int runProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool startsCleanly(benchmark::State& state, const std::vector<std::string>& argv) {
    if (const int status = runProcess(argv); status != 0) {
        state.SkipWithError((argv[0] + " exited with " + std::to_string(status)).c_str());
        return false;
    }
    return true;
}

// Each iteration is a run of `argv` and then, off the clock, a run of its
// baseline; the fastest run of each stands for the repetition, and their
// ratio is the case's (bench_support.hpp).
void runPaired(benchmark::State& state, const std::vector<std::string>& argv,
               const std::vector<std::string>& baseline) {
    if (!startsCleanly(state, argv) || !startsCleanly(state, baseline)) return;
    bench::timePaired(
        state, 1, [&argv] { benchmark::DoNotOptimize(runProcess(argv)); },
        [&baseline] { benchmark::DoNotOptimize(runProcess(baseline)); });
}

// The runs of a baseline on its own, timed the same way (the fastest run).
void runAlone(benchmark::State& state, const std::vector<std::string>& argv) {
    if (!startsCleanly(state, argv)) return;
    bench::timeFastest(state, 1, [&argv] { benchmark::DoNotOptimize(runProcess(argv)); });
}

const std::vector<std::string>& nandinfoVersion() {
    static const std::vector<std::string> argv{DIAG_BENCH_NANDINFO, "--version"};
    return argv;
}

const std::vector<std::string>& emptyProgram() {
    static const std::vector<std::string> argv{DIAG_BENCH_EMPTY};
    return argv;
}

void diagreport_storage(benchmark::State& state) {
    // Its own state directory, so that nothing of the user's is read or left behind.
    const sim::PrivateDirectory stateDir = sim::PrivateDirectory::create("diagreporter-bench");
    runPaired(state, {DIAG_BENCH_DIAGREPORT, "Storage", "--format", "json", "--state", stateDir.path()},
              nandinfoVersion());
}

void nandinfo_version(benchmark::State& state) { runPaired(state, nandinfoVersion(), emptyProgram()); }

void empty_program(benchmark::State& state) { runAlone(state, emptyProgram()); }

// The parent waits idle: only wall time says what a run costs (timeFastest
// reads the steady clock).
BENCHMARK(diagreport_storage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(nandinfo_version)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(empty_program)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
