/*
 * Builds one record from a member fetched on each call. A date that is missing or of another type
 * leaves its field empty without failing the record, so an empty dictionary still gives a record.
 */
#include "platform/sim/sim_general_log_collector.hpp"

namespace sim {
namespace {

// The loader keeps dates as date values.
std::optional<double> dateOf(const pv::Value& v) {
    return v.isDate() ? std::optional<double>(v.dateSeconds()) : std::nullopt;
}

}  // namespace

std::optional<platform::UserLogRecord> SimGeneralLogCollector::latestUserLog() {
    if (faults_.shouldFail("generalLogCollector.latestUserLog")) return std::nullopt;
    const pv::Value m = member_ ? member_() : pv::Value();
    if (!m.isDictionary()) return std::nullopt;
    return platform::UserLogRecord{dateOf(m.get("restoreDate")), dateOf(m.get("updateDate"))};
}

}  // namespace sim
