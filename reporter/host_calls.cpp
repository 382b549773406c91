/*
 * Drives a fresh ReportController through identity, setup, presence and attributes, in that order,
 * and collects its answers.
 */
#include "reporter/host_calls.hpp"

#include "reporter/report_controller.hpp"

namespace diag {

HostCallsResult makeHostCalls(const RHComponentIdentity& identity) {
    ReportController controller;
    controller.setComponentIdentity(identity);
    controller.setupWithContext(pv::Dictionary());
    HostCallsResult result;
    result.present = controller.isPresent();
    result.attributes = pv::Dictionary();
    // Asked for even when isPresent() returned false.
    controller.populateAttributes(result.attributes);
    result.hasReporter = controller.component() != nullptr;
    return result;
}

}  // namespace diag
