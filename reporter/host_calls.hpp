// The diagnostics host's three calls on one component, in the host's order:
// set up (with an empty context, which no reporter reads), ask whether the
// component is present, then populate a new dictionary whatever the answer.
// The tool and the tests report a component through this one path.
#pragma once

#include "pv/value.hpp"
#include "reporter/rh_reporter.hpp"

namespace diag {

struct HostCallsResult {
    bool hasReporter = false;  // a registered reporter class took the identity
    bool present = false;      // its answer; false without a reporter
    pv::Value attributes;      // a dictionary; empty when nothing was reported
};

// The reporter classes must be registered first (registerComponentClasses).
HostCallsResult makeHostCalls(const RHComponentIdentity& identity);

}  // namespace diag
