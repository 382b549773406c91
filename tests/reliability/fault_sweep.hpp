// Fault-injection sweep over one entry point of the library or one reporter.
//
// The entry point runs once on a fresh device (the default one unless it
// names another) to count its platform
// calls; then, for every k from 1 to that count, it runs again on a fresh
// device whose k-th call fails, and once more for every call name it made with
// every call of that name failing (releases included, which are failed by
// name only). Each run is a child process of its own: the library's
// process-wide state (the FTL cache, the first error message, the exporter
// rows) starts empty every time, and a crash ends only that run.
//
// A run fails when the child dies on a signal or exits non-zero (a leak found
// by LeakSanitizer at its exit included), raises, hangs, leaves a registry
// handle, HID object or Wi-Fi client behind, returns a result whose shape the
// entry point's check rejects, or leaves something behind that changes the
// answer of a second call made without faults.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pv/value.hpp"
#include "reliability/problems.hpp"

namespace sim {
class Device;
}

namespace sweep {

// What a run's result is judged against.
struct Expected {
    pv::Value baseline;           // the result of the run without faults
    pv::Value reference;          // what `reference` gave after that run, or none
    pv::Value rerun;              // what a second call of that process gave
    bool faulted = false;         // false for the run without faults itself
    std::string failedCall;       // the name of the call made to fail ("registry.open"), "" without faults
    bool failsEveryCall = false;  // every call of that name fails, not just one
};

struct EntryPoint {
    std::string name;
    // Runs the entry point on the current platform (a fresh default device)
    // and gives what it returned, as a value the check can read.
    std::function<pv::Value()> run;
    // What is wrong with a result.
    std::function<Problems(const pv::Value& result, const Expected& expected)> check;
    // Optional: run once, without faults, after the run without faults, for
    // a second result the check needs (another entry point's full answer).
    std::function<pv::Value()> reference;
    // The device, as profile text; empty: the default device.
    std::string profile;
    // Optional: changes the device before it is installed (its clock, ...).
    std::function<void(sim::Device&)> prepare;
};

struct SweepResult {
    std::uint64_t calls = 0;  // platform calls of the run without faults
    std::uint64_t runs = 0;   // faulted runs made
    // One line per failed run: which call failed and what went wrong.
    std::vector<std::string> failures;
    Expected expected;
    // The names of the calls the run without faults made, in order.
    std::vector<std::string> trace;
};

// Sweeps the entry point and prints "NAME: N runs, F failures" on standard output.
SweepResult runSweep(const EntryPoint& entry);

// The failures of a sweep as one message for a test failure (the first few in full).
std::string describeFailures(const SweepResult& result);

}  // namespace sweep
