/*
 * Makes the inputs that the benchmarks share and checks that two sides of a comparison handled
 * equally many items. An FTL buffer and a scaled device start from the same generator description,
 * so a record count means the same in both. Value counts come from the baseline walks, run into
 * scratch arrays too large to fill. Failures show as an empty buffer, a null device or a run
 * marked failed, and callers have to stop on them.
 */
#include "bench_support.hpp"

#include <string>

#include "baseline_walk.hpp"
#include "case_table.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "synthetic/plausible_values.hpp"
#include "platform/platform.hpp"
#include "platform/sim/buffer_generators.hpp"
#include "platform/sim/profile.hpp"
#include "platform/sim/profile_files.hpp"
#include "pv/json.hpp"
#include "synthetic/synthetic_buffers.hpp"

namespace bench {
namespace {

constexpr std::uint64_t kSeed = 1;
constexpr const char* kStatisticsCommand = "13";

pv::Value ftlBufferDescription(long records) {
    return pv::Dictionary({{"generate", pv::String("ftl")}, {"records", pv::I64(records)}});
}

// The default profile's text with the statistics buffer of its controller
// replaced by one of `records` key sets.
diag::Result<std::string> scaledProfile(long records) {
    const diag::Result<std::string> text = sim::embeddedFileReader()("profile.json");
    if (!text) return text;
    diag::Result<pv::Value> parsed = pv::fromJson(*text);
    if (!parsed) return parsed.status();
    const pv::Value registry = parsed.value().get("registry");
    for (std::size_t i = 0; i < registry.count(); ++i) {
        const pv::Value driver = registry.at(i).get("driver");
        if (driver.get("kind").str() != "nand-controller") continue;
        // The edit goes through values fetched from the parsed document, and the toJson call below
        // relies on it showing there. Only the first controller is changed, as the function
        // returns at once.
        driver.get("tunnel").set(kStatisticsCommand, ftlBufferDescription(records));
        return pv::toJson(parsed.value(), {.form = pv::JsonForm::typed});
    }
    return diag::Status::described(diag::Reason::NotFound, {}, "the default device has no flash controller");
}

}  // namespace

std::vector<std::uint8_t> ftlBuffer(long records) {
    // Comes before the lookup so that the lookup sees the generators it installs.
    synthetic::installSyntheticBufferGenerators();
    const sim::BufferGenerator* generator = sim::findBufferGenerator("ftl");
    if (generator == nullptr) return {};
    const diag::Result<std::string> bytes = generator->generate(ftlBufferDescription(records), "");
    if (!bytes) return {};
    return {bytes->begin(), bytes->end()};
}

std::vector<std::uint8_t> mspBuffer(long sets) {
    std::vector<std::uint8_t> out;
    for (long s = 0; s < sets; ++s) {
        nandinfo::appendEveryMSPKey(out, [](const nandinfo::MSPStatsKey& key, std::uint32_t index) {
            return nandinfo::plausibleMSPValue(key, index, kSeed);
        });
    }
    // Written once after the loop, so that it follows the last set instead of parting one set from
    // the next.
    nandinfo::appendMSPEndMarker(out);
    return out;
}

std::size_t ftlValueCount(const std::vector<std::uint8_t>& buffer) {
    // Each stored value takes up a word of its own and each record a header word besides, so the
    // array never fills and the count is not cut short: 800 bytes give 100 slots for at most 99
    // values.
    std::vector<NamedValue> scratch(buffer.size() / 8);
    return walkFTLBuffer(buffer, scratch);
}

std::size_t mspValueCount(const std::vector<std::uint8_t>& buffer) {
    // Sized by the four bytes of an MSP value, which is also the size of a record header.
    std::vector<NamedValue> scratch(buffer.size() / 4);
    return walkMSPBuffer(buffer, scratch);
}

std::unique_ptr<sim::Device> installDefaultDevice(benchmark::State& state, long records) {
    synthetic::installSyntheticBufferGenerators();
    sim::ProfileResult loaded = [records]() -> sim::ProfileResult {
        // One record set loads the default profile untouched; any other count, zero included, goes
        // through the rewritten profile text.
        if (records == 1) return sim::loadDefaultProfile();
        const diag::Result<std::string> text = scaledProfile(records);
        if (!text) return text.status();
        return sim::loadProfileText(*text, "scaled default device", sim::embeddedFileReader());
    }();
    // The status here may come from rewriting the profile or from loading it; both end in the same
    // skipped run.
    if (!loaded) {
        state.SkipWithError(loaded.status().message().c_str());
        return nullptr;
    }
    std::unique_ptr<sim::Device> device = std::move(*loaded);
    device->logs().record = false;  // a long run would keep every line
    device->install();
    return device;
}

void uninstallDevice() { platform::setCurrent(nullptr); }

void setItems(benchmark::State& state, std::size_t perIteration) {
    // The library wants the total over the run, the counter the share of one iteration: 1000
    // iterations of 250 items give 250000 and 250.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(perIteration));
    state.counters[kItemsCounter] = static_cast<double>(perIteration);
}

bool sameWork(benchmark::State& state, std::size_t measured, std::size_t baseline) {
    // Equal counts of zero fail too, or an empty buffer from a refused generator would pass as
    // agreement and time nothing.
    if (measured != 0 && measured == baseline) return true;
    state.SkipWithError(
        ("the case handled " + std::to_string(measured) + " items, its baseline " + std::to_string(baseline)).c_str());
    return false;
}

}  // namespace bench
