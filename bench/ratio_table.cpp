#include "ratio_table.hpp"

namespace bench {
namespace {

double toNanoseconds(double t, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond: return t;
        case benchmark::kMicrosecond: return t * 1e3;
        case benchmark::kMillisecond: return t * 1e6;
        case benchmark::kSecond: return t * 1e9;
    }
    return t;
}

std::string baselineOf(const std::string& name) {
    const std::string::size_type at = name.find("decode");
    if (at == std::string::npos) return {};
    return name.substr(0, at) + "baseline" + name.substr(at + 6);
}

}  // namespace

bool RatioTable::ReportContext(const Context& context) {
    context_ = std::to_string(context.cpu_info.num_cpus) + " CPUs at " +
               std::to_string(static_cast<long>(context.cpu_info.cycles_per_second / 1e6)) + " MHz";
    return true;
}

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // With repetitions, the mean stands for the run; single runs stand for themselves.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
        Row row;
        row.name = run.run_name.str();
        if (run.error_occurred) {
            row.error = run.error_message;
        } else {
            const auto values = run.counters.find(kValuesCounter);
            const auto rate = run.counters.find("items_per_second");
            row.values = values != run.counters.end() ? values->second.value : 0;
            row.valuesPerSecond = rate != run.counters.end() ? rate->second.value : 0;
            if (row.values > 0) row.nsPerValue = toNanoseconds(run.GetAdjustedCPUTime(), run.time_unit) / row.values;
        }
        const auto [it, added] = byName_.emplace(row.name, rows_.size());
        if (added) {
            rows_.push_back(row);
        } else if (run.run_type == Run::RT_Aggregate) {
            rows_[it->second] = row;
        }
    }
}

bool RatioTable::print(std::FILE* out) const {
    if (!context_.empty()) std::fprintf(out, "Run on %s\n", context_.c_str());
    std::fprintf(out, "%-22s %8s %12s %14s %12s\n", "benchmark", "values", "ns/value", "values/s", "vs baseline");
    bool ok = !rows_.empty();
    for (const Row& row : rows_) {
        if (!row.error.empty()) {
            std::fprintf(out, "%-22s failed: %s\n", row.name.c_str(), row.error.c_str());
            ok = false;
            continue;
        }
        std::string ratio = "-";
        const auto base = byName_.find(baselineOf(row.name));
        if (base != byName_.end()) {
            const Row& b = rows_[base->second];
            if (b.nsPerValue > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1fx", row.nsPerValue / b.nsPerValue);
                ratio = text;
            }
        }
        std::fprintf(out, "%-22s %8.0f %12.2f %14.4g %12s\n", row.name.c_str(), row.values, row.nsPerValue,
                     row.valuesPerSecond, ratio.c_str());
    }
    return ok;
}

}  // namespace bench
