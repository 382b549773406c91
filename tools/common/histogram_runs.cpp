/*
 * Recognises histogram bins by splitting a counter's key into a prefix and a trailing index and
 * checking the name inside the prefix. histogramKey makes that decision for both searches.
 * histogramRunLength measures a stretch of adjacent entries from a given position, while
 * findHistogramRuns gathers bins from the whole dictionary and sorts them, so the two can differ
 * when bins are scattered or out of order.
 */
#include "tools/common/histogram_runs.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace tools {
namespace {

// The largest index, 999999999, also fits the std::uint32_t in HistogramBin, so the narrowing cast
// in findHistogramRuns loses nothing.
constexpr std::size_t kMaxIndexDigits = 9;  // exact in 32 bits without overflow checks

constexpr std::array<std::string_view, 4> kHistogramSuffixes = {"Bins", "Histo", "Hist", "Histogram"};
constexpr std::array<std::string_view, 2> kHistogramNames = {"gracefulBootTimeLogMs", "ungracefulBootTimeLogMs"};

bool sameIgnoringFirstCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a.front()) == lower(b.front()) && a.substr(1) == b.substr(1);
}

bool isHistogramName(std::string_view name) {
    if (name.empty()) return false;
    for (std::string_view suffix : kHistogramSuffixes) {
        // The name must be longer than the suffix, so a counter called just Bins is not taken for
        // a histogram.
        if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
    }
    return std::any_of(kHistogramNames.begin(), kHistogramNames.end(),
                       [name](std::string_view known) { return sameIgnoringFirstCase(name, known); });
}

}  // namespace

std::optional<HistogramKey> histogramKey(std::string_view key) {
    std::size_t digits = 0;
    while (digits < key.size() && key[key.size() - 1 - digits] >= '0' && key[key.size() - 1 - digits] <= '9') ++digits;
    if (digits == 0 || digits > kMaxIndexDigits || digits == key.size()) return std::nullopt;
    const std::string_view number = key.substr(key.size() - digits);
    // Refusing leading zeros keeps two keys with one prefix from sharing an index: _7 and _07
    // cannot both be bin 7.
    if (number.size() > 1 && number.front() == '0') return std::nullopt;
    // The prefix keeps its dots and underscore for grouping; only name is trimmed for the lookup.
    // The key a.ECBins_12 gives prefix a.ECBins_, name ECBins and index 12. The returned prefix is
    // a view into key, whose storage must outlive the result.
    const std::string_view prefix = key.substr(0, key.size() - digits);
    std::string_view name = prefix;
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.ends_with('_')) name.remove_suffix(1);
    if (!isHistogramName(name)) return std::nullopt;
    std::size_t index = 0;
    for (char c : number) index = index * 10 + static_cast<std::size_t>(c - '0');
    return HistogramKey{prefix, index};
}

std::size_t histogramRunLength(std::span<const pv::Entry> entries, std::size_t first) {
    if (first >= entries.size() || !entries[first].second.isNumber()) return 0;
    const std::optional<HistogramKey> start = histogramKey(entries[first].first);
    if (!start) return 0;
    std::size_t last = start->index;
    std::size_t length = 1;
    for (std::size_t i = first + 1; i < entries.size(); ++i) {
        if (!entries[i].second.isNumber()) break;
        const std::optional<HistogramKey> next = histogramKey(entries[i].first);
        // Indexes must rise strictly but may skip: 0, 2, 5 is a run of three, while 0, 2, 1 stops
        // at two.
        if (!next || next->prefix != start->prefix || next->index <= last) break;
        last = next->index;
        ++length;
    }
    return length >= 2 ? length : 0;
}

std::vector<HistogramRun> findHistogramRuns(const pv::Value& dictionary) {
    std::vector<HistogramRun> runs;
    if (!dictionary.isDictionary()) return runs;
    // Prefixes are views into the dictionary's own keys, which outlive the loop.
    std::unordered_map<std::string_view, std::size_t> byPrefix;
    for (const auto& [key, value] : dictionary.entries()) {
        if (!value.isNumber()) continue;
        const std::optional<HistogramKey> bin = histogramKey(key);
        if (!bin) continue;
        // The map holds positions in runs rather than pointers, because push_back may move the
        // elements.
        const auto [it, inserted] = byPrefix.try_emplace(bin->prefix, runs.size());
        if (inserted) {
            std::string_view name = bin->prefix;
            if (name.ends_with('_')) name.remove_suffix(1);
            runs.push_back(HistogramRun{std::string(name), {}});
        }
        runs[it->second].bins.push_back(HistogramBin{static_cast<std::uint32_t>(bin->index), value});
    }
    // Lone bins are dropped only after the loop, since erasing earlier would shift the positions
    // held in byPrefix.
    std::erase_if(runs, [](const HistogramRun& run) { return run.bins.size() < 2; });
    for (HistogramRun& run : runs) {
        std::sort(run.bins.begin(), run.bins.end(),
                  [](const HistogramBin& a, const HistogramBin& b) { return a.index < b.index; });
    }
    return runs;
}

}  // namespace tools
