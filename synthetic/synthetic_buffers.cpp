/*
 * Turns descriptions from a profile into the buffers a simulated controller answers with. Each
 * kind of buffer has a prepare function that checks the members of its description, reports a bad
 * one with its path, and otherwise returns a closure holding the checked values. The bytes are
 * made when that closure runs, so the closure has no description to read and no input errors to
 * report. Installation registers each prepare function under a name, together with a variant that
 * runs both stages at once. Descriptions without a seed share one default, so they give repeatable
 * bytes.
 */
#include "synthetic/synthetic_buffers.hpp"

#include <algorithm>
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

// Seed 1 is the one with a precomputed FTL buffer, so a plain "ftl" description can take the short
// way in makeFTL.
constexpr std::uint64_t kDefaultSeed = 1;
// A generated buffer is answered to the library, which decodes it whole:
// decoding costs several times the buffer, so the cap (16 MiB, about 760 FTL
// records) keeps a run of the tools near a few hundred megabytes.
constexpr std::uint64_t kMaxGeneratedBytes = 16ull << 20;

// Built from the iterators, so zero bytes inside the buffer are kept.
std::string asBytes(const std::vector<std::uint8_t>& buffer) { return std::string(buffer.begin(), buffer.end()); }

// A non-negative integer member, taken in 64 bits.
diag::Status readCount(const pv::Value& v, const std::string& path, std::uint64_t& out) {
    // The type check comes first because the number accessors below are meant for integers. `out`
    // is written only on success.
    diag::Status check;
    if (!(check = sim::checkInteger(v, path))) return check;
    // Only signed numbers are tested through asI64: an unsigned value above the signed 64-bit
    // maximum is valid here and must not be taken for a negative one.
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) {
        return sim::failAt(path, "expected a non-negative integer, found " + std::to_string(v.asI64()));
    }
    out = v.asU64();
    return {};
}

// An absent member succeeds and leaves `out` alone, so callers put the default there before the
// call.
diag::Status readOptionalCount(const pv::Value& description, const std::string& path, std::string_view member,
                               std::uint64_t& out) {
    if (!description.contains(member)) return {};
    return readCount(description.get(member), sim::pointerTo(path, member), out);
}

// Bytes of one set of every FTL key: a header word per key and a word per element.
std::uint64_t ftlKeySetBytes(const std::vector<bool>& omitted) {
    // Must match what makeFTL appends, as both the size limit and the reservation rest on it. A
    // key of 3 elements takes 4 words, or 32 bytes; an omitted key takes none.
    std::uint64_t words = 0;
    const auto keys = nandinfo::statsBufferKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!omitted[i]) words += 1 + std::uint64_t{keys[i].count};
    }
    return words * 8;
}

// Sets flags by position in the key table, so `omitted` must already have one entry per key. Flags
// are only switched on, and naming a key twice has no further effect.
diag::Status readOmitted(const pv::Value& v, const std::string& path, std::vector<bool>& omitted) {
    diag::Status check;
    if (!(check = sim::checkArray(v, path))) return check;
    const auto keys = nandinfo::statsBufferKeys();
    std::unordered_map<std::string_view, std::size_t> byName;
    byName.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) byName.emplace(keys[i].name(), i);
    for (std::size_t i = 0; i < v.count(); ++i) {
        const pv::Value name = v.at(i);
        const std::string at = sim::pointerTo(path, i);
        if (!(check = sim::checkString(name, at))) return check;
        const auto found = byName.find(name.str());
        // An unknown name is an error rather than ignored, so a misspelt key does not quietly stay
        // in the buffer.
        if (found == byName.end()) return sim::failAt(at, "unknown FTL key \"" + name.str() + "\"");
        omitted[found->second] = true;
    }
    return {};
}

// Edits (insert, delete, replace) that turn `a` into `b`, ignoring ASCII case.
std::size_t nameDistance(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // One row of the edit-distance table is enough. Before pass i, row[j] is the distance from the
    // first i - 1 characters of `a` to the first j of `b`; the starting row is j, the inserts
    // needed from an empty text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Kept before it is overwritten: it is the diagonal neighbour of the next column.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "; did you mean \"percentUsed\"?" for the nearest known name within a third
// of its length, or "".
template <typename Keys> std::string nearestKeyHint(std::string_view name, const Keys& keys) {
    // An empty `best` means no key has been compared yet. On equal distances the earlier key
    // stays.
    std::string_view best;
    std::size_t bestDistance = 0;
    for (const auto& key : keys) {
        const std::size_t d = nameDistance(name, key.name());
        if (best.empty() || d < bestDistance) {
            best = key.name();
            bestDistance = d;
        }
    }
    // A third of the longer name, but at least 1 and at most 3 edits. Two names of 2 characters
    // still allow 1 edit, and one of 30 allows 3 rather than 10. "percentUsd" is 1 edit from
    // "percentUsed", within the 3 that 11 characters allow.
    const std::size_t reach = std::clamp<std::size_t>(std::max(name.size(), best.size()) / 3, 1, 3);
    if (best.empty() || bestDistance > reach) return {};
    return "; did you mean \"" + std::string(best) + "\"?";
}

// The counters a profile sets: {"percentUsed": 85, "ECBins": [1, 2, ...]}.
// A number sets every element of the key; an array sets them one by one and
// must hold exactly the key's element count. Values are checked against the
// width the buffer stores (`maxValue`).
template <typename Keys>
diag::Status readSetCounters(const pv::Value& v, const std::string& path, const Keys& keys, std::string_view what,
                             std::uint64_t maxValue,
                             std::unordered_map<std::string_view, std::vector<std::uint64_t>>& set) {
    // Entries are stored one by one, so after an error `set` may hold those read before it; the
    // callers return the error and drop the map.
    if (!v.isDictionary()) return sim::failAt(path, "expected an object of counter names and values");
    diag::Status check;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < keys.size(); ++i) byName.emplace(keys[i].name(), i);
    for (const auto& [name, value] : v.entries()) {
        const std::string at = sim::pointerTo(path, name);
        const auto found = byName.find(name);
        if (found == byName.end()) {
            return sim::failAt(
                at, "unknown " + std::string(what) + " counter \"" + name + "\"" + nearestKeyHint(name, keys));
        }
        // The count comes from the key table, not the profile, so a set counter takes as much room
        // as a generated one and the computed buffer size still holds.
        const std::uint32_t count = keys[found->second].count;
        std::vector<std::uint64_t> elements;
        // Checks one number and appends it. The path is passed in so that an error points at the
        // array element, or at the counter itself when a single number was given.
        const auto readOne = [&](const pv::Value& element, const std::string& elementAt) -> diag::Status {
            std::uint64_t n = 0;
            if (diag::Status read = readCount(element, elementAt, n); !read) return read;
            if (n > maxValue) {
                return sim::failAt(elementAt, "at most " + std::to_string(maxValue) + " (the counter's width)");
            }
            elements.push_back(n);
            return {};
        };
        if (value.isArray()) {
            if (value.count() != count) {
                return sim::failAt(
                    at, "expected " + std::to_string(count) + " element(s), found " + std::to_string(value.count()));
            }
            for (std::size_t e = 0; e < value.count(); ++e) {
                if (!(check = readOne(value.at(e), sim::pointerTo(at, e)))) return check;
            }
        } else {
            if (!(check = readOne(value, at))) return check;
            elements.assign(count, elements.front());
        }
        // Keyed by the name from the key table rather than the profile's own string, because the
        // map moves into a closure that can run after the description is gone.
        set[keys[found->second].name()] = std::move(elements);
    }
    return {};
}

// Declared ahead because the closure made in prepareFTL calls it.
sim::MadeBytes makeFTL(std::uint64_t seed, std::uint64_t records, std::uint64_t setBytes,
                       const std::vector<bool>& omitted,
                       const std::unordered_map<std::string_view, std::vector<std::uint64_t>>& given);

diag::Result<sim::BufferBytes> prepareFTL(const pv::Value& description, const std::string& path) {
    diag::Status check;
    // Lists the members this kind accepts; a new option has to be added here as well as read
    // below.
    if (!(check = sim::checkObject(description, path, {"generate", "seed", "records", "omit", "set"}))) return check;
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t records = 1;
    if (!(check = readOptionalCount(description, path, "seed", seed)) ||
        !(check = readOptionalCount(description, path, "records", records))) {
        return check;
    }
    const auto keys = nandinfo::statsBufferKeys();
    // One flag per key, in table order, all kept unless "omit" names them.
    std::vector<bool> omitted(keys.size(), false);
    if (description.contains("omit") &&
        !(check = readOmitted(description.get("omit"), sim::pointerTo(path, "omit"), omitted))) {
        return check;
    }
    std::unordered_map<std::string_view, std::vector<std::uint64_t>> given;
    if (description.contains("set") &&
        !(check = readSetCounters(description.get("set"), sim::pointerTo(path, "set"), keys, "FTL",
                                  std::numeric_limits<std::uint64_t>::max(), given))) {
        return check;
    }
    const std::string recordsAt = sim::pointerTo(path, "records");
    if (records == 0) return sim::failAt(recordsAt, "expected at least 1");
    const std::uint64_t setBytes = ftlKeySetBytes(omitted);
    // The end marker's two words come on top of the sets.
    if (setBytes != 0 && records > (kMaxGeneratedBytes - 16) / setBytes) {
        // The limit is found by dividing the cap, since multiplying a huge record count by the set
        // size could wrap and pass. With a set of 22,000 bytes, 762 records are accepted and 763
        // refused.
        return sim::failAt(recordsAt, "at most " + std::to_string((kMaxGeneratedBytes - 16) / setBytes) +
                                          " (a generated buffer stays within 16 MiB)");
    }

    // The flags and the counters move into the closure, which owns them from here on; everything
    // that can be refused has been refused above.
    return sim::BufferBytes([seed, records, setBytes, omitted = std::move(omitted), given = std::move(given)] {
        return makeFTL(seed, records, setBytes, omitted, given);
    });
}

sim::MadeBytes makeFTL(std::uint64_t seed, std::uint64_t records, std::uint64_t setBytes,
                       const std::vector<bool>& omitted,
                       const std::unordered_map<std::string_view, std::vector<std::uint64_t>>& given) {
    // Every key once with the values of its seed: the compiler may have made
    // it, and the driver answers from that table itself.
    if (records == 1 && given.empty() && std::find(omitted.begin(), omitted.end(), true) == omitted.end()) {
        // The table holds one full set with generated values, so the test above rules out repeats,
        // set counters and omitted keys. A seed without a table gives an empty span, and the
        // buffer is then built below with the same meaning.
        const std::span<const std::uint8_t> made = nandinfo::precomputedFTLBuffer(seed);
        if (!made.empty()) {
            return sim::MadeBytes::lasting(std::string_view(reinterpret_cast<const char*>(made.data()), made.size()));
        }
    }
    const auto keys = nandinfo::statsBufferKeys();
    // The values of one set, worked out once and written `records` times.
    std::vector<std::uint8_t> set;
    set.reserve(static_cast<std::size_t>(setBytes));
    std::vector<std::uint64_t> elements;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Omission is tested first, so a counter named in both "omit" and "set" is left out
        // without an error.
        if (omitted[i]) continue;
        const nandinfo::StatsBufferKey& key = keys[i];
        // The vector is reused from key to key to save allocations, and cleared so nothing of the
        // previous key can remain.
        elements.clear();
        // With no set counters the lookup is skipped for each key. The result of the lookup is
        // compared with end() in either case.
        if (const auto value = given.empty() ? given.end() : given.find(key.name()); value != given.end()) {
            // readSetCounters has already brought these to the key's element count.
            elements = value->second;
        } else {
            nandinfo::plausibleFTLValues(key, seed, elements);
        }
        nandinfo::appendCounterRecord(set, key.id, elements);
    }
    std::vector<std::uint8_t> end;
    // Built apart from the set because it goes in once, after the last repeat, and not after each
    // one.
    nandinfo::appendCounterEndMarker(end);

    std::string out;
    out.reserve(static_cast<std::size_t>(set.size() * records + end.size()));
    // Every repeat holds the same bytes; the seed does not vary between records.
    for (std::uint64_t r = 0; r < records; ++r) out.append(set.begin(), set.end());
    out.append(end.begin(), end.end());
    return out;
}

diag::Result<sim::BufferBytes> prepareMSP(const pv::Value& description, const std::string& path) {
    diag::Status check;
    // "msp" is the only required member: the buffer belongs to one MSP, so there is no default to
    // fall back on.
    if (!(check = sim::checkObject(description, path, {"generate", "msp", "seed", "set"})) ||
        !(check = sim::checkRequired(description, path, "msp"))) {
        return check;
    }
    std::uint64_t msp = 0;
    std::uint64_t seed = kDefaultSeed;
    if (!(check = readCount(description.get("msp"), sim::pointerTo(path, "msp"), msp)) ||
        !(check = readOptionalCount(description, path, "seed", seed))) {
        return check;
    }
    // The number is placed in both halves of a 64-bit word and combined with the seed below, so
    // higher bits would be lost in the shift. Seed 1 with MSP 2 gives 2 in the upper half and 3 in
    // the lower; MSP 0 leaves the seed as it is.
    if (msp > std::numeric_limits<std::uint32_t>::max()) {
        return sim::failAt(sim::pointerTo(path, "msp"), "an MSP number fits in 32 bits");
    }
    std::unordered_map<std::string_view, std::vector<std::uint64_t>> set;
    if (description.contains("set") &&
        !(check = readSetCounters(description.get("set"), sim::pointerTo(path, "set"), nandinfo::mspStatsKeys(), "MSP",
                                  std::numeric_limits<std::uint32_t>::max(), set))) {
        return check;
    }
    // Each MSP of one device reads differently, and the same MSP always the same.
    const std::uint64_t mspSeed = seed ^ (msp << 32 | msp);
    return sim::BufferBytes([mspSeed, set = std::move(set)] {
        std::vector<std::uint8_t> buffer;
        // The encoder walks the keys and asks for one element at a time, so set counters are
        // looked up here rather than written separately.
        nandinfo::appendEveryMSPKey(buffer, [&](const nandinfo::MSPStatsKey& key, std::uint32_t index) {
            if (const auto given = set.find(key.name()); given != set.end() && index < given->second.size()) {
                // The narrowing loses nothing, since readSetCounters was given the 32-bit maximum
                // as its limit.
                return static_cast<std::uint32_t>(given->second[index]);
            }
            return nandinfo::plausibleMSPValue(key, index, mspSeed);
        });
        // Goes in after all the keys, as it closes the list.
        nandinfo::appendMSPEndMarker(buffer);
        return asBytes(buffer);
    });
}

diag::Result<sim::BufferBytes> prepareBandStats(const pv::Value& description, const std::string& path) {
    diag::Status check;
    std::uint64_t seed = kDefaultSeed;
    if (!(check = sim::checkObject(description, path, {"generate", "seed"})) ||
        !(check = readOptionalCount(description, path, "seed", seed))) {
        return check;
    }
    // Only the seed is captured; the list is drawn when the closure runs.
    return sim::BufferBytes([seed] { return asBytes(nandinfo::plausibleValidityList(seed)); });
}

// A few buses is all a controller has; the cap keeps a typo from asking for
// gigabytes.
constexpr std::uint64_t kMaxTelemetryBuses = 64;

diag::Result<sim::BufferBytes> prepareTelemetry(const pv::Value& description, const std::string& path) {
    diag::Status check;
    std::uint64_t seed = kDefaultSeed;
    // The defaults stand for members the description leaves out: two buses and list 0.
    std::uint64_t buses = 2;
    std::uint64_t list = 0;
    if (!(check = sim::checkObject(description, path, {"generate", "buses", "list", "seed"})) ||
        !(check = readOptionalCount(description, path, "seed", seed)) ||
        !(check = readOptionalCount(description, path, "buses", buses)) ||
        !(check = readOptionalCount(description, path, "list", list))) {
        return check;
    }
    // 64 buses pass and 65 are refused. Zero is not refused here.
    if (buses > kMaxTelemetryBuses) {
        return sim::failAt(sim::pointerTo(path, "buses"), "at most " + std::to_string(kMaxTelemetryBuses) + " buses");
    }
    // With both limits checked, the casts to 32 bits in the closure cannot cut a value.
    if (list > 0xFF) return sim::failAt(sim::pointerTo(path, "list"), "a list index fits in 8 bits");
    return sim::BufferBytes([seed, buses, list] {
        return asBytes(nandinfo::plausibleTelemetryList(seed, static_cast<std::uint32_t>(buses),
                                                        static_cast<std::uint32_t>(list)));
    });
}

diag::Result<sim::BufferBytes> prepareDefects(const pv::Value& description, const std::string& path) {
    diag::Status check;
    std::uint64_t seed = kDefaultSeed;
    if (!(check = sim::checkObject(description, path, {"generate", "seed"})) ||
        !(check = readOptionalCount(description, path, "seed", seed))) {
        return check;
    }
    // As with the band statistics, the seed alone decides the bytes.
    return sim::BufferBytes([seed] { return asBytes(nandinfo::plausibleDefectsList(seed)); });
}

// A ring of a day of one-a-minute intervals at most; it keeps a typo from
// asking for gigabytes.
constexpr std::uint64_t kMaxSnapshotRecords = 1440;
// Shared by the snapshot buffer and its header, so that the two agree on the count when neither
// description states one.
constexpr std::uint64_t kDefaultSnapshotRecords = 16;

// Used for both the buffer and the header, which keeps their default and limit the same. It sets
// the default itself, whatever `records` held before, and accepts zero.
diag::Status readSnapshotRecords(const pv::Value& description, const std::string& path, std::uint64_t& records) {
    diag::Status check;
    records = kDefaultSnapshotRecords;
    if (!(check = readOptionalCount(description, path, "records", records))) return check;
    if (records > kMaxSnapshotRecords) {
        return sim::failAt(sim::pointerTo(path, "records"),
                           "at most " + std::to_string(kMaxSnapshotRecords) + " records");
    }
    return {};
}

diag::Result<sim::BufferBytes> prepareSnapshot(const pv::Value& description, const std::string& path) {
    diag::Status check;
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t records = 0;
    if (!(check = sim::checkObject(description, path, {"generate", "records", "seed"})) ||
        !(check = readOptionalCount(description, path, "seed", seed)) ||
        !(check = readSnapshotRecords(description, path, records))) {
        return check;
    }
    // The cap of 1440 has been checked, so the cast to 32 bits keeps the whole count.
    return sim::BufferBytes([records, seed] {
        return asBytes(nandinfo::plausibleSnapshotBuffer(static_cast<std::uint32_t>(records), seed));
    });
}

// Takes no seed, because nothing in a header is drawn. A profile that states "records" for the
// buffer has to state the same number here for the two to match.
diag::Result<sim::BufferBytes> prepareSnapshotHeader(const pv::Value& description, const std::string& path) {
    diag::Status check;
    std::uint64_t records = 0;
    std::uint64_t version = nandinfo::kSnapshotTitledVersion;
    if (!(check = sim::checkObject(description, path, {"generate", "records", "version"})) ||
        !(check = readSnapshotRecords(description, path, records)) ||
        !(check = readOptionalCount(description, path, "version", version))) {
        return check;
    }
    // The header stores the version in a 32-bit word; a larger number is refused instead of being
    // cut by the cast below.
    if (version > std::numeric_limits<std::uint32_t>::max()) {
        return sim::failAt(sim::pointerTo(path, "version"), "a version fits in 32 bits");
    }
    return sim::BufferBytes([records, version] {
        return asBytes(nandinfo::plausibleSnapshotHeader(static_cast<std::uint32_t>(records),
                                                         static_cast<std::uint32_t>(version)));
    });
}

// The whole buffer at once, for a caller that wants the bytes now.
template <sim::BufferPrepare Prepare>
diag::Result<std::string> generateNow(const pv::Value& description, const std::string& path) {
    // Uses the same prepare function as the delayed form, so both refuse the same descriptions
    // with the same errors.
    diag::Result<sim::BufferBytes> make = Prepare(description, path);
    if (!make) return make.status();
    // The made bytes are a temporary that ends with this statement, so the view has to be copied
    // into the string here.
    return std::string((*make)().view());
}

// Making Prepare a template argument gives each kind its own plain function for the immediate form
// and ties both forms to one set of checks.
template <sim::BufferPrepare Prepare> sim::BufferGenerator generator(std::string_view name) {
    return {name, generateNow<Prepare>, Prepare};
}

}  // namespace

// May be called repeatedly and from several threads: the first call registers the generators, and
// a call that arrives meanwhile waits until that is done.
void installSyntheticBufferGenerators() {
    static std::once_flag once;
    std::call_once(once, [] {
        sim::registerBufferGenerator(generator<prepareFTL>("ftl"));
        sim::registerBufferGenerator(generator<prepareMSP>("msp"));
        sim::registerBufferGenerator(generator<prepareBandStats>("band-stats"));
        sim::registerBufferGenerator(generator<prepareTelemetry>("telemetry"));
        sim::registerBufferGenerator(generator<prepareDefects>("defects"));
        sim::registerBufferGenerator(generator<prepareSnapshot>("snapshot"));
        sim::registerBufferGenerator(generator<prepareSnapshotHeader>("snapshot-header"));
    });
}

}  // namespace synthetic
