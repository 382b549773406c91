// The sweep itself: it fails every call in turn, and each kind of fault that
// a run can show (a crash, a handle left behind, an exception, a wrong result)
// makes that run a failure, and so does a failure that spoils the next call.
// Small entry points of the test's own stand in for the library's.
#include "reliability/fault_sweep.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/registry_ref.hpp"

namespace {

// Three counted calls: the matching description, the find and the property.
// What happens when one fails is the case's `onFailure`.
template <typename OnFailure> pv::Value readSerialNumber(OnFailure onFailure) {
    platform::Registry& registry = platform::registry();
    const pv::Value matching = registry.serviceMatching("ZorvaANS3NVMeController");
    if (!matching) return onFailure(0);
    const platform::Handle service = registry.getMatchingService(matching);
    if (service == 0) return onFailure(0);
    const pv::Value serial = registry.copyProperty(service, "Serial Number");
    if (!serial) return onFailure(service);
    registry.release(service);
    return serial;
}

sweep::Problems serialOrNone(const pv::Value& r, const sweep::Expected& e) {
    if (!r || r == (e.faulted ? e.baseline : r)) return {};
    return sweep::problem("answered " + r.describe());
}

struct Case {
    const char* name;
    pv::Value (*run)();
    std::vector<std::string> failedRuns;  // the runs that must fail, in order
    const char* failure;                  // what each of them says
};

// Every run that fails a counted call, by count or by name; failing the
// release goes unnoticed by every case.
const std::vector<std::string> kEveryFailedCall = {
    "call 1 (registry.serviceMatching)", "call 2 (registry.getMatchingService)", "call 3 (registry.copyProperty)",
    "every registry.copyProperty",       "every registry.getMatchingService",    "every registry.serviceMatching",
};

const Case kCases[] = {
    {"sound",
     [] {
         return readSerialNumber([](platform::Handle service) {
             if (service != 0) platform::registry().release(service);
             return pv::Value();
         });
     },
     {},
     ""},
    {"crashes",
     [] {
         return readSerialNumber([](platform::Handle) -> pv::Value {
             std::raise(SIGSEGV);
             return {};
         });
     },
     kEveryFailedCall, "died on signal "},  // 11, or 6 where a sanitizer turns the crash into an abort
    {"keeps the service",
     [] { return readSerialNumber([](platform::Handle) { return pv::Value(); }); },
     {"call 3 (registry.copyProperty)", "every registry.copyProperty"},
     "1 registry handle(s) left: [entry"},
    {"raises",
     [] { return readSerialNumber([](platform::Handle) -> pv::Value { throw std::runtime_error("no serial"); }); },
     kEveryFailedCall, "raised: no serial"},
    {"remembers the failure",
     [] {
         static bool failedBefore = false;
         if (failedBefore) return pv::String("stale");
         return readSerialNumber([](platform::Handle service) {
             if (service != 0) platform::registry().release(service);
             failedBefore = true;
             return pv::Value();
         });
     },
     kEveryFailedCall, "a second call after the fault answers differently: the result is stale, not C07X2410N0M7K2Q"},
    {"answers something else",
     [] {
         return readSerialNumber([](platform::Handle service) {
             if (service != 0) platform::registry().release(service);
             return pv::String("unknown");
         });
     },
     kEveryFailedCall, "answered unknown"},
};

class FaultSweep : public ::testing::TestWithParam<Case> {};

TEST_P(FaultSweep, FailsEveryCallInTurnAndFindsWhatGoesWrong) {
    const Case& c = GetParam();
    const sweep::SweepResult result = sweep::runSweep({c.name, c.run, serialOrNone, {}});

    EXPECT_EQ(result.calls, 3u);
    EXPECT_EQ(result.trace, (std::vector<std::string>{"registry.serviceMatching", "registry.getMatchingService",
                                                      "registry.copyProperty"}));
    EXPECT_EQ(result.expected.baseline, pv::String("C07X2410N0M7K2Q"));
    // Each call by count, then each name (the uncounted release included).
    EXPECT_EQ(result.runs, 3u + 4u);
    ASSERT_EQ(result.failures.size(), c.failedRuns.size()) << sweep::describeFailures(result);
    for (std::size_t i = 0; i < c.failedRuns.size(); ++i) {
        EXPECT_EQ(result.failures[i].rfind(c.failedRuns[i] + ": ", 0), 0u) << result.failures[i];
        EXPECT_NE(result.failures[i].find(c.failure), std::string::npos) << result.failures[i];
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(EntryPoints, FaultSweep, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        if (*p != ' ') name += *p;
    }
    return name;
});

}  // namespace
