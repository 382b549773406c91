/*
 * Turns a health summary into a verdict and its presentations. healthFigures reads the figures
 * into optional counts, and the judging, JSON and text functions work from that struct, so a
 * missing figure stays distinct from a zero one. The enum from judgeHealth then maps to a word or
 * an exit status, while healthVerdictLine judges and formats in one call.
 */
#include "tools/common/health_verdict.hpp"

#include <cmath>
#include <limits>

#include "nandinfo/health/health_summary.hpp"
#include "tools/common/exit_codes.hpp"

namespace tools {
namespace {

std::optional<std::uint64_t> count(const pv::Value& value) {
    if (!value.isNumber()) return std::nullopt;
    const pv::NumberType type = value.numberType();
    if (pv::isFloatType(type)) {
        const double d = value.asF64();
        // The negated test is what catches NaN: d <= 0 would be false for it and let it through to
        // the cast.
        if (!(d > 0)) return 0;  // negative or NaN
        // As a double this literal rounds to 2^64. Values from there up, infinity included, are
        // clamped because converting them to a 64-bit integer is undefined.
        if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
        // Rounding down happens before the thresholds apply: 79.9 counts as 79 and stays below the
        // worn limit of 80.
        return static_cast<std::uint64_t>(std::floor(d));
    }
    if (pv::isSignedType(type)) {
        const std::int64_t i = value.asI64();
        return i < 0 ? 0 : static_cast<std::uint64_t>(i);
    }
    return value.asU64();
}

// The caller passes the same flag to successive calls, and it is cleared only when a figure is
// written, so a missing leading figure leaves no stray comma.
void appendFigure(std::string& out, bool& first, std::string_view label, const std::optional<std::uint64_t>& figure) {
    if (!figure) return;
    out += first ? "" : ", ";
    first = false;
    out += label;
    out += ' ';
    out += std::to_string(*figure);
}

}  // namespace

HealthFigures healthFigures(const pv::Value& summary) {
    HealthFigures figures;
    if (!summary.isDictionary()) return figures;
    figures.percentUsed = count(summary.get(nandinfo::kNANDHealthInfoMaxPercentUsed));
    figures.grownBadBlocks = count(summary.get(nandinfo::kNANDHealthInfoNumGrownBadBlocks));
    figures.endToEndErrors = count(summary.get(nandinfo::kNANDHealthInfoMaxE2EErrors));
    figures.hostReadErrors = count(summary.get(nandinfo::kNANDHealthInfoHostReadErrors));
    figures.sparePercent = count(summary.get(nandinfo::kNANDHealthInfoSpareAvailablePercent));
    return figures;
}

HealthVerdict judgeHealth(const HealthFigures& f) noexcept {
    if (!f.percentUsed && !f.grownBadBlocks && !f.endToEndErrors && !f.hostReadErrors && !f.sparePercent) {
        return HealthVerdict::unknown;
    }
    const auto atLeast = [](const std::optional<std::uint64_t>& v, std::uint64_t limit) { return v && *v >= limit; };
    // Failing is tested before worn so that the graver verdict wins: one end-to-end error with 95
    // percent used gives failing. The spare figure needs its own presence test, since a missing
    // one must not read as 0; exactly 10 passes.
    if (atLeast(f.endToEndErrors, 1) || (f.sparePercent && *f.sparePercent < kFailingSparePercent)) {
        return HealthVerdict::failing;
    }
    // The bad block limit is exclusive, hence the + 1: 50 blocks pass and 51 are worn.
    if (atLeast(f.percentUsed, kWornPercentUsed) || atLeast(f.grownBadBlocks, kWornGrownBadBlocks + 1) ||
        atLeast(f.hostReadErrors, kWornHostReadErrors)) {
        return HealthVerdict::worn;
    }
    return HealthVerdict::good;
}

std::string_view verdictName(HealthVerdict verdict) noexcept {
    switch (verdict) {
        case HealthVerdict::good: return "good";
        case HealthVerdict::worn: return "worn";
        case HealthVerdict::failing: return "failing";
        case HealthVerdict::unknown: break;
    }
    return "unknown";
}

int verdictExitCode(HealthVerdict verdict) noexcept {
    switch (verdict) {
        case HealthVerdict::good: return kExitSuccess;
        case HealthVerdict::worn: return kExitWorn;
        case HealthVerdict::failing: return kExitFailing;
        case HealthVerdict::unknown: break;
    }
    return kExitUnknown;
}

pv::Value healthFiguresValue(const HealthFigures& figures) {
    const auto figure = [](const std::optional<std::uint64_t>& v) { return v ? pv::U64(*v) : pv::Null(); };
    pv::Value out = pv::Dictionary({
        {"percent_used", figure(figures.percentUsed)},
        {"grown_bad_blocks", figure(figures.grownBadBlocks)},
        {"end_to_end_errors", figure(figures.endToEndErrors)},
        {"host_read_errors", figure(figures.hostReadErrors)},
    });
    if (figures.sparePercent) out.set("spare_available_percent", pv::U64(*figures.sparePercent));
    return out;
}

std::string healthVerdictLine(const HealthFigures& figures) {
    const HealthVerdict verdict = judgeHealth(figures);
    std::string out = "Flash health: ";
    out += verdictName(verdict);
    // Past this return at least one figure is present, so the parentheses below are never empty.
    if (verdict == HealthVerdict::unknown) return out + " (no health figures)";
    out += " (";
    bool first = true;
    appendFigure(out, first, "percent used", figures.percentUsed);
    appendFigure(out, first, "grown bad blocks", figures.grownBadBlocks);
    appendFigure(out, first, "end-to-end errors", figures.endToEndErrors);
    appendFigure(out, first, "host read errors", figures.hostReadErrors);
    appendFigure(out, first, "spare available percent", figures.sparePercent);
    out += ')';
    return out;
}

std::string healthVerdictLine(const pv::Value& summary) { return healthVerdictLine(healthFigures(summary)); }

}  // namespace tools
