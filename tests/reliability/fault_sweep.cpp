/*
 * Checks how an entry point behaves when the platform calls beneath it fail. It first runs the
 * entry without faults to learn its calls and results, then once for each call number and once for
 * each call name, with that call failing. Each run is a forked child with a fresh simulated
 * device, which sends a typed JSON report through a pipe, so a crash, hang or leak is charged to
 * one run only. The parent runs a few children at a time, joins each report with the exit status,
 * and collects the failures in plan order.
 */
#include "reliability/fault_sweep.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <iostream>
#include <optional>
#include <set>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/profile.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "platform/sim/sim_dynamic_library.hpp"
#include "platform/sim/sim_hid_event_system.hpp"
#include "pv/json.hpp"
#include "synthetic/synthetic_buffers.hpp"

namespace sweep {
namespace {

using Clock = std::chrono::steady_clock;

// A run that takes this long is taken for a hang.
constexpr auto kRunTimeout = std::chrono::seconds(60);
// Children at a time. The other sweeps run in parallel with this one.
constexpr long kMaxParallelRuns = 4;

// Releases are failed by name only: naming them shifts no count.
constexpr std::string_view kUncountedCalls[] = {"registry.release"};

// Describes the fault of one run: the call with a given number, each call of a given name, or
// neither for the baseline.
struct RunPlan {
    std::uint64_t failAt = 0;  // 0: no counted fault
    std::string failingName;   // "": none
    bool baseline() const { return failAt == 0 && failingName.empty(); }
    std::string describe(const std::vector<std::string>& trace) const {
        if (!failingName.empty()) return "every " + failingName;
        std::string text = "call " + std::to_string(failAt);
        // Call numbers start at 1 and the trace at 0, so call 3 is named by trace[2]. A number
        // past the end of the trace is shown without a name.
        if (failAt <= trace.size()) text += " (" + trace[failAt - 1] + ")";
        return text;
    }
};

// A pipe may take only part of a long report, so this goes on with the rest and retries after a
// signal. On another error it gives up, and the parent then finds the report incomplete.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The problems as the child reports them: an array of phrases.
pv::Value phrasesOf(const Problems& problems) {
    pv::Value out = pv::Array();
    for (const std::string& phrase : problems.phrases()) out.append(pv::String(phrase));
    return out;
}

// Lists the handles and clients that the device still counts as open. Called after the entry point
// has returned, when each of them is a leak.
Problems liveObjects(sim::Device& device) {
    Problems problems;
    const sim::LiveHandles registry = device.registry().live();
    if (registry.total() != 0) {
        std::string left = std::to_string(registry.total()) + " registry handle(s) left:";
        for (const std::string& line : device.registry().describeLive()) left += " [" + line + "]";
        problems.add(std::move(left));
    }
    const sim::HIDLiveHandles hid = device.hidEventSystem().live();
    if (hid.total() != 0) {
        problems.add(std::to_string(hid.clients) + " HID client(s), " + std::to_string(hid.lists) +
                     " service list(s), " + std::to_string(hid.events) + " event(s) left");
    }
    if (const long clients = device.dynamicLibraryLoader().liveWiFiClients(); clients != 0) {
        problems.add(std::to_string(clients) + " Wi-Fi manager client(s) left");
    }
    return problems;
}

// The library's first-error message belongs to the process, not the call.
constexpr std::string_view kMessageKeys[] = {"ESR_APIErrorMessage", "com.zorva.NANDInfo.ErrorMessage"};

// Rebuilds arrays and dictionaries without the message keys at any depth and leaves the original
// untouched, which matters because handles share their containers.
pv::Value withoutMessages(const pv::Value& v) {
    if (v.isArray()) {
        pv::Value out = pv::Array();
        for (const pv::Value& element : v.elements()) out.append(withoutMessages(element));
        return out;
    }
    if (!v.isDictionary()) return v;
    pv::Value out = pv::Dictionary();
    for (const auto& [key, value] : v.entries()) {
        if (std::find(std::begin(kMessageKeys), std::end(kMessageKeys), key) == std::end(kMessageKeys)) {
            out.set(key, withoutMessages(value));
        }
    }
    return out;
}

// Where two values first differ, as a key path; none when they are equal.
std::optional<std::string> firstDifference(const pv::Value& a, const pv::Value& b, const std::string& path = "") {
    if (a == b) return std::nullopt;
    const std::string at = path.empty() ? "the result" : path;
    // Only dictionaries are searched key by key. Arrays, scalars and values of different kinds are
    // shown whole.
    if (!a.isDictionary() || !b.isDictionary()) return at + " is " + a.describe() + ", not " + b.describe();
    // Here a is the answer received and b the one expected, so a key found only in b is "missing"
    // and one found only in a is "new".
    for (const auto& [key, value] : b.entries()) {
        if (!a.contains(key)) return path + "/" + key + " is missing";
        if (std::optional<std::string> d = firstDifference(a.get(key), value, path + "/" + key)) return d;
    }
    for (const auto& [key, value] : a.entries()) {
        if (!b.contains(key)) return path + "/" + key + " is new";
    }
    return at + " differs";
}

// The child's side: one run on a fresh default device, reported as one typed
// JSON object on `fd`. Never returns.
[[noreturn]] void runChild(const EntryPoint& entry, const RunPlan& plan, const Expected& expected, int fd) {
    pv::Value report = pv::Dictionary();
    Problems problems;
    {
        // std::exit() doesn't destroy local objects, so the device lives in this inner block and
        // is gone before the process exits.
        synthetic::installSyntheticBufferGenerators();
        sim::ProfileResult loaded = entry.profile.empty()
                                        ? sim::loadDefaultProfile()
                                        : sim::loadProfileText(entry.profile, entry.name + " device", {});
        if (!loaded.ok()) {
            report.set("problems", phrasesOf(problem("the device does not load: " + loaded.status().message())));
            writeAll(fd, pv::toJson(report, {pv::JsonForm::typed}));
            std::exit(0);
        }
        sim::Device& device = **loaded;
        if (entry.prepare) entry.prepare(device);
        device.install();
        sim::FaultInjector& faults = device.faults();
        // Armed only after prepare() and install(), so neither of them meets an injected fault.
        faults.tracing = true;
        faults.failAt = plan.failAt;
        if (!plan.failingName.empty()) faults.failing.insert(plan.failingName);

        pv::Value result;
        try {
            // An exception is recorded as a problem rather than ending the child, so the leak
            // checks and the second call still take place.
            result = entry.run();
        } catch (const std::exception& e) {
            problems.add(std::string("raised: ") + e.what());
        } catch (...) {
            problems.add("raised a non-standard exception");
        }
        // Nothing after the entry point itself is meant to fail.
        faults.failAt = 0;
        faults.failing.clear();
        faults.tracing = false;
        // Copied before the second call, so that the report describes the first call only.
        const std::uint64_t calls = faults.calls;
        const std::uint64_t injected = faults.injected;
        const std::vector<std::string> callNames = faults.trace;
        device.analytics().flush();

        Expected judged = expected;
        judged.faulted = !plan.baseline();
        judged.failedCall = plan.failingName;
        judged.failsEveryCall = !plan.failingName.empty();
        // Named from this run's own trace. The bounds check matters when the run made fewer calls
        // than the baseline and never reached failAt.
        if (plan.failAt != 0 && plan.failAt <= callNames.size()) judged.failedCall = callNames[plan.failAt - 1];
        problems += entry.check(result, judged);
        const Problems left = liveObjects(device);
        problems += left;

        // A failure leaves nothing behind that spoils the next call: a second
        // call without faults answers as the second call of a healthy process
        // does, save the first-error message, which is the process's.
        pv::Value rerun;
        try {
            rerun = entry.run();
        } catch (const std::exception& e) {
            problems.add(std::string("the second call raised: ") + e.what());
        } catch (...) {
            problems.add("the second call raised a non-standard exception");
        }
        device.analytics().flush();
        // Skipped if the first call already left something, as the same objects would be reported
        // twice.
        if (left.none()) problems += liveObjects(device);
        // The baseline has nothing to compare with: its own second call is what the later runs are
        // judged against.
        if (!plan.baseline()) {
            if (const std::optional<std::string> difference =
                    firstDifference(withoutMessages(rerun), withoutMessages(expected.rerun))) {
                problems.add("a second call after the fault answers differently: " + *difference);
            }
        }

        report.set("calls", pv::U64(calls));
        report.set("injected", pv::U64(injected));
        if (plan.baseline()) {
            pv::Value trace = pv::Array();
            for (const std::string& name : callNames) trace.append(pv::String(name));
            report.set("trace", trace);
            // Setting a key to none would leave it out of the report, so none travels as null,
            // with a flag that tells it from a real null.
            report.set("result", result ? result : pv::Null());
            report.set("resultIsNone", pv::Bool(!result));
            report.set("rerun", rerun ? rerun : pv::Null());
            report.set("rerunIsNone", pv::Bool(!rerun));
            if (entry.reference) {
                const pv::Value reference = entry.reference();
                report.set("reference", reference ? reference : pv::Null());
                problems += liveObjects(device);
            }
        }
        // The device is destroyed at the end of this block, so it must stop being the current
        // platform first.
        platform::setCurrent(nullptr);
    }
    report.set("problems", phrasesOf(problems));
    writeAll(fd, pv::toJson(report, {pv::JsonForm::typed}));
    ::close(fd);
    // A normal exit, so that LeakSanitizer looks at this run's heap.
    std::exit(0);
}

// A running child and the output read from it so far. A pid of -1 means that it was never started.
struct Child {
    RunPlan plan;
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    Clock::time_point started;
    bool killed = false;
};

struct Finished {
    RunPlan plan;
    Problems failure;  // none when the run was sound
    pv::Value report;  // the child's report, none when it gave none
};

// Forks one run and returns the read end of its pipe. If pipe() or fork() fails, pid stays -1 and
// no descriptor is left open.
Child startChild(const EntryPoint& entry, const RunPlan& plan, const Expected& expected) {
    Child child;
    child.plan = plan;
    int fds[2];
    if (::pipe(fds) != 0) return child;
    // Whatever is buffered would otherwise be written once more by the child.
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Never returns, so the child can't fall through into the parent's code below.
        runChild(entry, plan, expected, fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return child;
    }
    // The parent's write end is closed by now, before another child is forked. The child therefore
    // holds the only one, and its exit gives the parent end-of-file.
    child.pid = pid;
    child.fd = fds[0];
    child.started = Clock::now();
    return child;
}

// The killed flag comes first, since a run stopped for taking too long would otherwise be reported
// as dead from a signal.
Problems exitProblem(int status, bool killed) {
    if (killed) return problem("did not finish within " + std::to_string(kRunTimeout.count()) + " s");
    if (WIFSIGNALED(status)) {
        return problem("died on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return problem("exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    return {};
}

// Reaps a child whose pipe has ended and turns its exit status and report into an outcome.
Finished finish(Child& child) {
    ::close(child.fd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    Finished done;
    done.plan = child.plan;
    Problems failure = exitProblem(status, child.killed);
    // The report counts only after a clean exit. A run that exits with an error fails even if its
    // report was complete, which is how a leak found at exit gets noticed.
    if (failure.none()) {
        diag::Result<pv::Value> read = pv::fromJson(child.output);
        if (!read.ok() || !read.value().isDictionary() || !read.value().get("problems").isArray()) {
            failure = problem("gave no report");
        } else {
            done.report = read.value();
            for (const pv::Value& phrase : read.value().get("problems").elements()) failure.add(phrase.str());
            const bool counted = child.plan.failAt != 0;
            // The baseline made at least this many calls, so a numbered fault that never struck
            // means that the calls vary between runs. Runs that fail by name are exempt, because
            // the uncounted names may not be called at all.
            if (counted && read.value().get("injected").asU64() == 0) {
                failure.add("the call was never made: the run is not repeatable");
            }
        }
    }
    done.failure = failure;
    return done;
}

// Runs the plans, a few children at a time, and gives their outcomes in plan order.
std::vector<Finished> runAll(const EntryPoint& entry, const std::vector<RunPlan>& plans, const Expected& expected) {
    // Sized in advance and filled by index, so children may finish in any order.
    std::vector<Finished> results(plans.size());
    std::deque<std::size_t> pending;
    for (std::size_t i = 0; i < plans.size(); ++i) pending.push_back(i);
    std::vector<std::pair<std::size_t, Child>> running;
    // Half the processors, but between 1 and 4: 2 processors give 1 child, 6 give 3 and 16 give 4.
    // The lower bound also covers sysconf() returning -1.
    const long parallel = std::clamp(::sysconf(_SC_NPROCESSORS_ONLN) / 2, 1L, kMaxParallelRuns);

    while (!pending.empty() || !running.empty()) {
        while (!pending.empty() && static_cast<long>(running.size()) < parallel) {
            const std::size_t index = pending.front();
            pending.pop_front();
            Child child = startChild(entry, plans[index], expected);
            if (child.pid < 0) {
                // A run that can't be started is a failure of that plan, and the others carry on.
                results[index] = Finished{plans[index], problem("could not be started"), {}};
                continue;
            }
            running.emplace_back(index, std::move(child));
        }
        // Built anew each round so that fds[i] belongs to running[i].
        std::vector<pollfd> fds;
        for (auto& [index, child] : running) fds.push_back({child.fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 200);
        // Goes backwards because erasing entry i shifts the ones after it. Those are already
        // handled, and the lower ones still match their fds.
        for (std::size_t i = running.size(); i-- > 0;) {
            Child& child = running[i].second;
            bool ended = false;
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char chunk[65536];
                // Output is read while the child runs, since a report larger than the pipe's
                // buffer would otherwise block it until the timeout. One read a round is enough:
                // what remains makes the next poll return at once.
                const ssize_t n = ::read(child.fd, chunk, sizeof chunk);
                if (n > 0) {
                    child.output.append(chunk, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ended = true;
                }
            }
            // The 200 ms limit on poll brings the loop here even when all children are silent.
            if (!ended && !child.killed && Clock::now() - child.started > kRunTimeout) {
                ::kill(child.pid, SIGKILL);
                // The child is not reaped yet. Its death closes the pipe, a later round sees the
                // end, and finish() collects it; the flag also prevents a second kill.
                child.killed = true;
            }
            if (ended) {
                results[running[i].first] = finish(child);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return results;
}

}  // namespace

// Runs the whole sweep for one entry point. Without a sound baseline there are no calls to fail
// and nothing to judge against, so it returns early with that one failure.
SweepResult runSweep(const EntryPoint& entry) {
    SweepResult result;
    const auto started = Clock::now();

    const std::vector<Finished> first = runAll(entry, {RunPlan{}}, Expected{});
    const Finished& base = first.front();
    if (!base.failure.none() || !base.report) {
        result.failures.push_back("without faults: " + (base.failure.none() ? "gave no report" : base.failure.text()));
        std::cout << entry.name << ": the run without faults failed\n";
        return result;
    }
    result.calls = base.report.get("calls").asU64();
    // Turns the null and its flag back into none, undoing what the child did to get it through the
    // report.
    result.expected.baseline = base.report.get("resultIsNone").asBool() ? pv::Value() : base.report.get("result");
    result.expected.reference = base.report.get("reference");
    result.expected.rerun = base.report.get("rerunIsNone").asBool() ? pv::Value() : base.report.get("rerun");
    for (const pv::Value& name : base.report.get("trace").elements()) result.trace.push_back(name.str());

    std::vector<RunPlan> plans;
    for (std::uint64_t k = 1; k <= result.calls; ++k) plans.push_back(RunPlan{k, {}});
    // The set reduces the trace to distinct names. For a trace of open, read, read there are 3
    // numbered runs, 2 named ones and 1 for registry.release, 6 in all.
    std::set<std::string> names(result.trace.begin(), result.trace.end());
    for (std::string_view name : kUncountedCalls) names.emplace(name);
    for (const std::string& name : names) plans.push_back(RunPlan{0, name});

    const std::vector<Finished> runs = runAll(entry, plans, result.expected);
    result.runs = runs.size();
    for (const Finished& run : runs) {
        if (!run.failure.none()) {
            result.failures.push_back(run.plan.describe(result.trace) + ": " + run.failure.text());
        }
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("%s: %llu calls, %llu runs, %zu failures (%.1f s)\n", entry.name.c_str(),
                static_cast<unsigned long long>(result.calls), static_cast<unsigned long long>(result.runs),
                result.failures.size(), seconds);
    std::fflush(stdout);
    return result;
}

// Gives one indented line per failure up to a limit, then the number left out: 17 failures make 15
// lines and "... and 2 more". The result is empty when nothing failed.
std::string describeFailures(const SweepResult& result) {
    constexpr std::size_t kShown = 15;
    std::string text;
    for (std::size_t i = 0; i < result.failures.size() && i < kShown; ++i) text += "  " + result.failures[i] + "\n";
    if (result.failures.size() > kShown) {
        text += "  ... and " + std::to_string(result.failures.size() - kShown) + " more\n";
    }
    return text;
}

}  // namespace sweep
