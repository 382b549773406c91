#include "synthetic/synthetic_buffers.hpp"

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "synthetic/plausible_lists.hpp"
#include "synthetic/plausible_values.hpp"
#include "synthetic/snapshot_encoder.hpp"
#include "platform/sim/buffer_generators.hpp"
#include "platform/sim/profile_check.hpp"

namespace synthetic {
namespace {

constexpr std::uint64_t kDefaultSeed = 1;
// Profile buffer files stop at 256 MiB; a generated one may not be larger.
constexpr std::uint64_t kMaxGeneratedBytes = 256ull << 20;

// A non-negative integer member, taken in 64 bits.
bool readCount(const pv::Value& v, const std::string& path, std::uint64_t& out, std::string& error) {
    if (!sim::checkInteger(v, path, error)) return false;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) {
        return sim::failAt(error, path, "expected a non-negative integer, found " + std::to_string(v.asI64()));
    }
    out = v.asU64();
    return true;
}

bool readOptionalCount(const pv::Value& description, const std::string& path, std::string_view member,
                       std::uint64_t& out, std::string& error) {
    if (!description.contains(member)) return true;
    return readCount(description.get(member), sim::pointerTo(path, member), out, error);
}

// Bytes of one set of every FTL key: a header word per key and a word per element.
std::uint64_t ftlKeySetBytes(const std::vector<bool>& omitted) {
    std::uint64_t words = 0;
    const auto keys = nandinfo::statsBufferKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!omitted[i]) words += 1 + std::uint64_t{keys[i].count};
    }
    return words * 8;
}

bool readOmitted(const pv::Value& v, const std::string& path, std::vector<bool>& omitted, std::string& error) {
    if (!sim::checkArray(v, path, error)) return false;
    const auto keys = nandinfo::statsBufferKeys();
    std::unordered_map<std::string_view, std::size_t> byName;
    byName.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) byName.emplace(keys[i].name, i);
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value name = v.at(i);
        const std::string at = sim::pointerTo(path, i);
        if (!sim::checkString(name, at, error)) return false;
        const auto found = byName.find(name.str());
        if (found == byName.end()) return sim::failAt(error, at, "unknown FTL key \"" + name.str() + "\"");
        omitted[found->second] = true;
    }
    return true;
}

bool generateFTL(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    if (!sim::checkObject(description, path, {"generate", "seed", "records", "omit"}, error)) return false;
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t records = 1;
    if (!readOptionalCount(description, path, "seed", seed, error) ||
        !readOptionalCount(description, path, "records", records, error)) {
        return false;
    }
    const auto keys = nandinfo::statsBufferKeys();
    std::vector<bool> omitted(keys.size(), false);
    if (description.contains("omit") && !readOmitted(description.get("omit"), sim::pointerTo(path, "omit"), omitted, error)) {
        return false;
    }
    const std::string recordsAt = sim::pointerTo(path, "records");
    if (records == 0) return sim::failAt(error, recordsAt, "expected at least 1");
    const std::uint64_t setBytes = ftlKeySetBytes(omitted);
    // The end marker's two words come on top of the sets.
    if (setBytes != 0 && records > (kMaxGeneratedBytes - 16) / setBytes) {
        return sim::failAt(error, recordsAt,
                           "at most " + std::to_string((kMaxGeneratedBytes - 16) / setBytes) +
                               " (a generated buffer stays within 256 MiB)");
    }

    // The values of one set, worked out once and written `records` times.
    std::vector<std::uint8_t> set;
    set.reserve(static_cast<std::size_t>(setBytes));
    std::vector<std::uint64_t> elements;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (omitted[i]) continue;
        const nandinfo::StatsBufferKey& key = keys[i];
        elements.clear();
        for (std::uint32_t e = 0; e < key.count; ++e) elements.push_back(nandinfo::plausibleFTLValue(key, e, seed));
        nandinfo::appendCounterRecord(set, key.id, elements);
    }
    std::vector<std::uint8_t> end;
    nandinfo::appendCounterEndMarker(end);

    std::string out;
    out.reserve(static_cast<std::size_t>(set.size() * records + end.size()));
    for (std::uint64_t r = 0; r < records; ++r) out.append(set.begin(), set.end());
    out.append(end.begin(), end.end());
    bytes = std::move(out);
    return true;
}

bool generateMSP(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    if (!sim::checkObject(description, path, {"generate", "msp", "seed"}, error) ||
        !sim::checkRequired(description, path, "msp", error)) {
        return false;
    }
    std::uint64_t msp = 0;
    std::uint64_t seed = kDefaultSeed;
    if (!readCount(description.get("msp"), sim::pointerTo(path, "msp"), msp, error) ||
        !readOptionalCount(description, path, "seed", seed, error)) {
        return false;
    }
    if (msp > std::numeric_limits<std::uint32_t>::max()) {
        return sim::failAt(error, sim::pointerTo(path, "msp"), "an MSP number fits in 32 bits");
    }
    // Each MSP of one device reads differently, and the same MSP always the same.
    const std::vector<std::uint8_t> buffer = nandinfo::plausibleMSPBuffer(seed ^ (msp << 32 | msp));
    bytes.assign(buffer.begin(), buffer.end());
    return true;
}

bool assignBytes(const std::vector<std::uint8_t>& buffer, std::string& bytes) {
    bytes.assign(buffer.begin(), buffer.end());
    return true;
}

bool generateBandStats(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    std::uint64_t seed = kDefaultSeed;
    if (!sim::checkObject(description, path, {"generate", "seed"}, error) ||
        !readOptionalCount(description, path, "seed", seed, error)) {
        return false;
    }
    return assignBytes(nandinfo::plausibleValidityList(seed), bytes);
}

// A few buses is all a controller has; the cap keeps a typo from asking for
// gigabytes.
constexpr std::uint64_t kMaxTelemetryBuses = 64;

bool generateTelemetry(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t buses = 2;
    std::uint64_t list = 0;
    if (!sim::checkObject(description, path, {"generate", "buses", "list", "seed"}, error) ||
        !readOptionalCount(description, path, "seed", seed, error) ||
        !readOptionalCount(description, path, "buses", buses, error) ||
        !readOptionalCount(description, path, "list", list, error)) {
        return false;
    }
    if (buses > kMaxTelemetryBuses) {
        return sim::failAt(error, sim::pointerTo(path, "buses"),
                           "at most " + std::to_string(kMaxTelemetryBuses) + " buses");
    }
    if (list > 0xFF) return sim::failAt(error, sim::pointerTo(path, "list"), "a list index fits in 8 bits");
    return assignBytes(nandinfo::plausibleTelemetryList(seed, static_cast<std::uint32_t>(buses),
                                                        static_cast<std::uint32_t>(list)),
                       bytes);
}

bool generateDefects(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    std::uint64_t seed = kDefaultSeed;
    if (!sim::checkObject(description, path, {"generate", "seed"}, error) ||
        !readOptionalCount(description, path, "seed", seed, error)) {
        return false;
    }
    return assignBytes(nandinfo::plausibleDefectsList(seed), bytes);
}

// A ring of a day of one-a-minute intervals at most; it keeps a typo from
// asking for gigabytes.
constexpr std::uint64_t kMaxSnapshotRecords = 1440;
constexpr std::uint64_t kDefaultSnapshotRecords = 16;

bool readSnapshotRecords(const pv::Value& description, const std::string& path, std::uint64_t& records,
                         std::string& error) {
    records = kDefaultSnapshotRecords;
    if (!readOptionalCount(description, path, "records", records, error)) return false;
    if (records > kMaxSnapshotRecords) {
        return sim::failAt(error, sim::pointerTo(path, "records"),
                           "at most " + std::to_string(kMaxSnapshotRecords) + " records");
    }
    return true;
}

bool generateSnapshot(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t records = 0;
    if (!sim::checkObject(description, path, {"generate", "records", "seed"}, error) ||
        !readOptionalCount(description, path, "seed", seed, error) || !readSnapshotRecords(description, path, records, error)) {
        return false;
    }
    return assignBytes(nandinfo::plausibleSnapshotBuffer(static_cast<std::uint32_t>(records), seed), bytes);
}

bool generateSnapshotHeader(const pv::Value& description, const std::string& path, std::string& bytes,
                            std::string& error) {
    std::uint64_t records = 0;
    std::uint64_t version = nandinfo::kSnapshotTitledVersion;
    if (!sim::checkObject(description, path, {"generate", "records", "version"}, error) ||
        !readSnapshotRecords(description, path, records, error) ||
        !readOptionalCount(description, path, "version", version, error)) {
        return false;
    }
    if (version > std::numeric_limits<std::uint32_t>::max()) {
        return sim::failAt(error, sim::pointerTo(path, "version"), "a version fits in 32 bits");
    }
    return assignBytes(nandinfo::plausibleSnapshotHeader(static_cast<std::uint32_t>(records),
                                                         static_cast<std::uint32_t>(version)),
                       bytes);
}

}  // namespace

void installSyntheticBufferGenerators() {
    static std::once_flag once;
    std::call_once(once, [] {
        sim::registerBufferGenerator({"ftl", generateFTL});
        sim::registerBufferGenerator({"msp", generateMSP});
        sim::registerBufferGenerator({"band-stats", generateBandStats});
        sim::registerBufferGenerator({"telemetry", generateTelemetry});
        sim::registerBufferGenerator({"defects", generateDefects});
        sim::registerBufferGenerator({"snapshot", generateSnapshot});
        sim::registerBufferGenerator({"snapshot-header", generateSnapshotHeader});
    });
}

}  // namespace synthetic
