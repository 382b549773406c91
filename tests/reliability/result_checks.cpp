/*
 * Turns a result value into Problems, which stay empty when the value is sound. The checks only
 * read the values they are given and keep no state, so they can run in any order and their
 * Problems can be joined. isLegacyInfo builds on two of the others: it stops at isDictionary
 * before it walks any keys, and leaves unexpected keys to keysWithin.
 */
#include "reliability/result_checks.hpp"

#include <algorithm>

namespace sweep {

Problems isDictionary(const pv::Value& v, std::string_view what) {
    if (!v) return problem(std::string(what) + " is none");
    if (!v.isDictionary()) return problem(std::string(what) + " is not a dictionary: " + v.describe());
    return {};
}

Problems keysWithin(const pv::Value& dict, const std::function<bool(std::string_view)>& allowed,
                    std::string_view what) {
    std::string unexpected;
    for (const auto& [key, value] : dict.entries()) {
        // Bad keys gather in one string, so a dictionary with stray keys a and b gives a single
        // problem ending in: "a" "b".
        if (!allowed(key)) unexpected += " \"" + key + "\"";
    }
    if (unexpected.empty()) return {};
    return problem(std::string(what) + " has unexpected keys:" + unexpected);
}

Problems keysWithin(const pv::Value& dict, std::initializer_list<std::string_view> allowed, std::string_view what) {
    return keysWithin(
        dict, [&](std::string_view key) { return std::find(allowed.begin(), allowed.end(), key) != allowed.end(); },
        what);
}

Problems hasString(const pv::Value& dict, std::string_view key) {
    const pv::Value v = dict.get(key);
    // The kind is tested first, so str() is read here only from a string.
    if (!v.isString() || v.str().empty()) {
        return problem("\"" + std::string(key) + "\" is not a non-empty string: " + v.describe());
    }
    return {};
}

Problems hasValue(const pv::Value& dict, std::string_view key, const pv::Value& expected) {
    const pv::Value v = dict.get(key);
    if (!(v == expected)) {
        return problem("\"" + std::string(key) + "\" is " + v.describe() + ", not " + expected.describe());
    }
    return {};
}

// The caller decides what counts as changed. A faulted run that still gave the full result passes
// without a look at its message.
Problems reportedWhenChanged(const pv::Value& result, bool faulted, bool changed) {
    if (!faulted) {
        // A healthy device has nothing to report.
        const pv::Value message = result.get("ESR_APIErrorMessage");
        if (message.str() == "NA") return {};
        return problem("without faults, \"ESR_APIErrorMessage\" is " + message.describe());
    }
    if (!changed) return {};
    const pv::Value message = result.get("ESR_APIErrorMessage");
    if (message.isString() && message.str() == "NA") {
        return problem("the result lost entries but \"ESR_APIErrorMessage\" is \"NA\"");
    }
    return {};
}

Problems isLegacyInfo(const pv::Value& result, const pv::Value& baseline) {
    if (Problems found = isDictionary(result); !found.none()) return found;
    const pv::Value errorDictionary = pv::Dictionary({
        {"com.zorva.NANDInfo.Error", pv::String("1")},
        {"com.zorva.NANDInfo.ErrorMessage", pv::String("Unable to parse buffer")},
    });
    // The error dictionary must match as a whole. It is accepted before the key comparison, which
    // would otherwise count the baseline's keys as missing.
    if (result == errorDictionary) return {};
    constexpr std::size_t kNamed = 5;
    std::size_t missing = 0;
    std::string named;
    for (const auto& [key, value] : baseline.entries()) {
        // The prefix excuses only absence: a key that the baseline lacks is still caught by
        // keysWithin below, whatever its prefix.
        if (key.starts_with("com.zorva.NANDInfo.CacheDelete.") || result.contains(key)) continue;
        // All missing keys are counted but only the first five are named: seven missing give five
        // names, then " ..." and the count 7.
        if (++missing <= kNamed) named += " \"" + key + "\"";
    }
    Problems problems = keysWithin(result, [&](std::string_view key) { return baseline.contains(key); });
    if (missing != 0) {
        problems.add("neither the error dictionary nor a full one: " + std::to_string(missing) + " keys missing (" +
                     named + (missing > kNamed ? " ..." : "") + " )");
    }
    return problems;
}

}  // namespace sweep
