/*
 * Turns the runs that the benchmark library hands over into rows keyed by function name and
 * arguments, then prints them as ratios. ReportRuns fills rows_ and failures_, and print only
 * reads them, so it belongs after the suite has run. Which row is set against which comes from
 * benchCases(), not from the runs themselves. In the helpers a ratio of zero stands for "cannot be
 * given" and shows as a dash or an empty goal.
 */
#include "ratio_table.hpp"

#include <algorithm>
#include <iterator>
#include <set>

#include "case_table.hpp"

namespace bench {
namespace {

double toNanoseconds(double t, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond: return t;
        case benchmark::kMicrosecond: return t * 1e3;
        case benchmark::kMillisecond: return t * 1e6;
        case benchmark::kSecond: return t * 1e9;
    }
    // Reached only for a value outside the four enumerators; the time is then taken to be in
    // nanoseconds already.
    return t;
}

// A goal of 0 means that the case has none, and a missing ratio can neither meet nor miss one:
// both leave the column empty. Meeting the goal exactly counts, so a ratio of 2 against a goal of
// 2 gives "<= 2x: met".
std::string goalText(double ratio, double goal) {
    if (goal <= 0 || ratio <= 0) return "";
    char text[48];
    std::snprintf(text, sizeof text, "<= %gx: %s", goal, ratio <= goal ? "met" : "missed");
    return text;
}

// present() demands a time above zero, which keeps the per-iteration divisor from being zero. The
// two modes differ when the item counts do: 1000 ns for 100 items against 50 ns for 10 is 20 per
// iteration, but 10 / 5 = 2 per item.
double ratioOf(const RatioTable::Row* row, const RatioTable::Row* base, bool perItem) {
    if (!row || !base || !row->present() || !base->present()) return 0;
    return perItem ? row->nsPerItem() / base->nsPerItem() : row->nsPerIteration / base->nsPerIteration;
}

// A case's ratio to its baseline: the one measured alternately with it where
// there is one, else the ratio of the two rows' times.
double caseRatio(const RatioTable::Row* row, const RatioTable::Row* base) {
    // The paired ratio was taken inside the case's own run, so it holds even when the baseline has
    // no row of its own.
    if (row && row->present() && row->pairedRatio > 0) return row->pairedRatio;
    return ratioOf(row, base, false);
}

std::string ratioText(double ratio) {
    if (ratio <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

// The arguments are half of the row key: a scaled case is found under its smallest factor, an
// unscaled one under the empty string.
std::string defaultArgs(const BenchCase& c) { return c.scales ? std::to_string(kScaleFactors[0]) : std::string(); }

}  // namespace

// Returning true tells the library to go on with the runs; false would stop it before the first.
bool RatioTable::ReportContext(const Context& context) {
    context_ = std::to_string(context.cpu_info.num_cpus) + " CPUs at " +
               std::to_string(static_cast<long>(context.cpu_info.cycles_per_second / 1e6)) + " MHz";
    return true;
}

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // With repetitions the median of the repetitions stands for the run
        // (one busy moment on the machine moves it less than the mean), and
        // replaces the single repetitions reported before it.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        // The key leaves out the aggregate's name, so a median lands on the same row as the
        // repetitions it was computed from.
        const auto key = std::make_pair(run.run_name.function_name, run.run_name.args);
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1 && rows_.count(key)) continue;
        Row row;
        if (run.error_occurred) {
            row.status = diag::Status::described(diag::Reason::Failed, {}, run.error_message);
            failures_.push_back(diag::Status::described(diag::Reason::Failed, run.benchmark_name(), run.error_message));
        } else {
            // A run without the counter gets 0 items, which nsPerItem() answers with 0 instead of
            // dividing.
            const auto items = run.counters.find(kItemsCounter);
            row.items = items != run.counters.end() ? items->second.value : 0;
            // A process run leaves the parent idle: only wall time says what it costs.
            const double t =
                run.run_name.time_type == "real_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            // The adjusted times are per iteration but in the unit the benchmark was registered
            // with, so they are converted before rows of different units are compared.
            row.nsPerIteration = toNanoseconds(t, run.time_unit);
            // A run timed by its fastest batch says so; that time is per call.
            const auto fastest = run.counters.find(kFastestCounter);
            // This counter is taken as nanoseconds and is not converted; it replaces the library's
            // average over all iterations.
            if (fastest != run.counters.end() && fastest->second.value > 0) row.nsPerIteration = fastest->second.value;
            const auto paired = run.counters.find(kPairedRatioCounter);
            if (paired != run.counters.end() && paired->second.value > 0) row.pairedRatio = paired->second.value;
        }
        // Assignment, not insertion, is what lets the median replace an earlier row. A failed run
        // is stored too, with its times at zero, so present() is false for it.
        rows_[key] = row;
    }
}

// The pointer leads into the map: other insertions leave it valid, but a later report for the same
// key changes the row behind it.
const RatioTable::Row* RatioTable::find(const std::string& name, const std::string& args) const {
    const auto it = rows_.find({name, args});
    return it != rows_.end() ? &it->second : nullptr;
}

void RatioTable::printCases(std::FILE* out) const {
    std::fprintf(out, "%-22s %-13s %7s %13s %12s  %-22s %9s  %s\n", "case", "item", "items", "ns/item", "items/s",
                 "baseline", "ratio", "goal");
    std::set<std::string_view> shown;
    for (const BenchCase& c : benchCases()) {
        if (c.section != Section::Cases) continue;
        const std::string args = defaultArgs(c);
        const Row* row = find(std::string(c.name), args);
        if (!row || !row->present()) continue;
        const Row* base = find(std::string(c.baseline), args);
        const std::string name = args.empty() ? std::string(c.name) : std::string(c.name) + "/" + args;
        // Safe to divide because rows without a time were skipped above. For example, 64 items in
        // 320 ns give 64 * 1e9 / 320 = 2e8 items per second.
        const double perSecond = row->items * 1e9 / row->nsPerIteration;
        std::fprintf(out, "%-22s %-13.*s %7.0f %13.2f %12.4g  %-22.*s %9s  %s\n", name.c_str(),
                     static_cast<int>(c.item.size()), c.item.data(), row->items, row->nsPerItem(), perSecond,
                     static_cast<int>(c.baseline.size()), c.baseline.data(), ratioText(caseRatio(row, base)).c_str(),
                     goalText(caseRatio(row, base), c.goal).c_str());
        // Remembered so that the list of baselines below explains only the cases that got a line.
        shown.insert(c.name);
    }
    std::fprintf(out,
                 "\nratio: time of the case over the time of its baseline, both measured in this run;\n"
                 "for the process runs, the fastest run of each, the two timed alternately.\n");
    std::fprintf(out, "baselines:\n");
    for (const BenchCase& c : benchCases()) {
        if (c.section != Section::Cases || !shown.count(c.name)) continue;
        std::fprintf(out, "  %-22.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.baselineWhat.size()), c.baselineWhat.data());
    }
}

void RatioTable::printScaling(std::FILE* out) const {
    // The scaled cases and the baselines they are measured against, once each.
    std::vector<std::string_view> names;
    // Several cases may share a baseline, so each name is added only if it is not there yet; the
    // vector keeps the order of the case table, which a set would not.
    for (const BenchCase& c : benchCases()) {
        if (!c.scales) continue;
        for (const std::string_view n : {c.name, c.baseline})
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    const std::string largest = std::to_string(kScaleFactors[std::size(kScaleFactors) - 1]);
    const std::string smallest = std::to_string(kScaleFactors[0]);
    bool header = false;
    for (const std::string_view n : names) {
        const std::string name(n);
        // Asks only whether a row exists, not whether it has times: a run that failed at the
        // smallest factor still gets its line, with a dash in that column.
        if (!find(name, smallest)) continue;
        if (!header) {
            std::fprintf(out, "\nScaling: ns per record at 1, 10 and 100 times the default record count\n");
            std::fprintf(out, "%-22s %12s %12s %12s %10s  %s\n", "case", "1x", "10x", "100x", "100x/1x", "goal");
            header = true;
        }
        std::fprintf(out, "%-22s", name.c_str());
        for (const long factor : kScaleFactors) {
            const Row* row = find(name, std::to_string(factor));
            if (row && row->present())
                std::fprintf(out, " %12.2f", row->nsPerItem());
            else
                std::fprintf(out, " %12s", "-");
        }
        // Per item, because the time of a whole iteration grows with the record count anyway. 5.00
        // ns per record at the smallest factor and 5.50 at the largest give 1.10x; a figure near 1
        // means that time grows in proportion to the records.
        const double ratio = ratioOf(find(name, largest), find(name, smallest), true);
        char text[32] = "-";
        if (ratio > 0) std::snprintf(text, sizeof text, "%.2fx", ratio);
        std::fprintf(out, " %10s  %s\n", text, goalText(ratio, kScalingGoal).c_str());
    }
}

void RatioTable::printLookups(std::FILE* out) const {
    bool header = false;
    for (const BenchCase& c : benchCases()) {
        if (c.section != Section::Lookups) continue;
        const Row* row = find(std::string(c.name), "");
        const Row* base = find(std::string(c.baseline), "");
        // A line compares two positions of one table, so it is left out unless both were measured.
        if (!row || !row->present() || !base || !base->present()) continue;
        if (!header) {
            std::fprintf(out, "\nLookups: ns per lookup of a table's last entry and of its first\n");
            std::fprintf(out, "%-26s %10s %10s %9s\n", "lookup", "last", "first", "ratio");
            header = true;
        }
        // The part before the slash names the table: "lookup_ftl_key/last" becomes
        // "lookup_ftl_key". Without a slash, find gives npos and the whole name stays.
        const std::string_view table = c.name.substr(0, c.name.find('/'));
        std::fprintf(out, "%-26.*s %10.2f %10.2f %9s\n", static_cast<int>(table.size()), table.data(), row->nsPerItem(),
                     base->nsPerItem(), ratioText(caseRatio(row, base)).c_str());
    }
}

// The failures come after the tables, and a single one makes the result false even when every
// table was printed.
bool RatioTable::print(std::FILE* out) const {
    if (!context_.empty()) std::fprintf(out, "Run on %s\n", context_.c_str());
    printCases(out);
    printScaling(out);
    printLookups(out);
    for (const diag::Status& failure : failures_) std::fprintf(out, "failed: %s\n", failure.message().c_str());
    return !rows_.empty() && failures_.empty();
}

}  // namespace bench
