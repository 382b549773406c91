#include "tools/common/histogram_runs.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tools {
namespace {

constexpr std::size_t kMaxIndexDigits = 9;  // fits 32 bits without overflow checks

struct SplitKey {
    std::string_view name;
    std::uint32_t index = 0;
};

std::optional<SplitKey> splitKey(std::string_view key) {
    const std::size_t underscore = key.rfind('_');
    if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
    const std::string_view digits = key.substr(underscore + 1);
    if (digits.empty() || digits.size() > kMaxIndexDigits) return std::nullopt;
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    std::uint32_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return SplitKey{key.substr(0, underscore), index};
}

}  // namespace

std::vector<HistogramRun> findHistogramRuns(const pv::Value& dictionary) {
    std::vector<HistogramRun> runs;
    if (!dictionary.isDictionary()) return runs;
    // Names are views into the dictionary's own keys, which outlive the loop.
    std::unordered_map<std::string_view, std::size_t> byName;
    for (const auto& [key, value] : dictionary.entries()) {
        if (!value.isNumber()) continue;
        const std::optional<SplitKey> split = splitKey(key);
        if (!split) continue;
        const auto [it, inserted] = byName.try_emplace(split->name, runs.size());
        if (inserted) runs.push_back(HistogramRun{std::string(split->name), {}});
        runs[it->second].bins.push_back(HistogramBin{split->index, value});
    }
    std::erase_if(runs, [](const HistogramRun& run) { return run.bins.size() < 2; });
    for (HistogramRun& run : runs) {
        std::sort(run.bins.begin(), run.bins.end(),
                  [](const HistogramBin& a, const HistogramBin& b) { return a.index < b.index; });
    }
    return runs;
}

}  // namespace tools
