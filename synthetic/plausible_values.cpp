#include "synthetic/plausible_values.hpp"

#include <array>
#include <bit>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "platform/counter_buffer.hpp"
#include "synthetic/key_names.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "synthetic/seeded_draw.hpp"

namespace nandinfo {

namespace {

using seeded::mix;
using seeded::within;

// The figures that every other counter of one seed is derived from.
struct Device {
    std::uint64_t powerOnHours;
    std::uint64_t hostWrites;
    std::uint64_t hostReads;
    std::uint64_t nandWrites;
    std::uint64_t nandReads;
    std::uint64_t boots;
    std::uint64_t uncleanBoots;
    std::uint64_t numVirtualBlocks;
    std::uint64_t averagePE;
    std::uint64_t calendarTime;
};

constexpr Device makeDevice(std::uint64_t seed) noexcept {
    const std::uint64_t r = mix(seed);
    Device d{};
    d.powerOnHours = within(mix(r + 1), 2000, 17000);
    d.hostWrites = d.powerOnHours * within(mix(r + 2), 20000, 60000);
    d.hostReads = d.hostWrites * within(mix(r + 3), 2, 4);
    // Write amplification between 1.3 and 2.5.
    d.nandWrites = d.hostWrites * within(mix(r + 4), 130, 250) / 100;
    d.nandReads = d.hostReads + d.hostReads / within(mix(r + 5), 8, 12);
    d.boots = within(mix(r + 6), 200, 2200);
    d.uncleanBoots = within(mix(r + 7), 0, 4);
    d.numVirtualBlocks = std::uint64_t{1024} << within(mix(r + 8), 0, 2);
    d.averagePE = within(mix(r + 9), 30, 150);
    d.calendarTime = within(mix(r + 10), 1766000000, 1776000000);
    return d;
}

// The device of the seed asked for last: the values of one buffer all come
// from one seed, so the figures are drawn once per buffer, not per value.
const Device& deviceFor(std::uint64_t seed) noexcept {
    thread_local std::uint64_t lastSeed = 0;
    thread_local bool known = false;
    thread_local Device last{};
    if (!known || lastSeed != seed) {
        last = makeDevice(seed);
        lastSeed = seed;
        known = true;
    }
    return last;
}

// What a counter's name says about its values, worked out once per key of a
// table: the name's parts decide, and a value is drawn far more often than a
// name is looked at.
enum class NameClass : std::uint8_t { Percent, Temperature, Trouble, OnOff, Duration, Traffic, Other };

struct NameTraits {
    bool trouble;         // a name of failures, errors and the like
    NameClass ftlSingle;  // the first of the classes a single FTL counter's name matches
    bool passOrRead;      // an MSP counter of passes or reads
};

// The parts of a name that say something, each with the group it speaks for.
enum Group : std::uint8_t { kTrouble, kPercent, kTemperature, kOnOff, kDuration, kTraffic, kPassOrRead };

struct NamePart {
    std::string_view text;
    Group group;
};

constexpr NamePart kNameParts[] = {
    {"Fail", kTrouble},     {"fail", kTrouble},       {"Err", kTrouble},       {"err", kTrouble},
    {"Uecc", kTrouble},     {"uecc", kTrouble},       {"UECC", kTrouble},      {"Unc", kTrouble},
    {"Abort", kTrouble},    {"Bad", kTrouble},        {"Mismatch", kTrouble},  {"Blank", kTrouble},
    {"Warning", kTrouble},  {"Loss", kTrouble},       {"BackWard", kTrouble},  {"Overflow", kTrouble},
    {"Drop", kTrouble},     {"Timeout", kTrouble},    {"Cancel", kTrouble},    {"Revector", kTrouble},
    {"Retire", kTrouble},   {"Choke", kTrouble},      {"Extreme", kTrouble},   {"Unknown", kTrouble},
    {"Unmmaped", kTrouble}, {"unexpected", kTrouble}, {"flips", kTrouble},     {"recoveries", kTrouble},
    {"EOL", kTrouble},      {"Percent", kPercent},    {"Precent", kPercent},   {"Temp", kTemperature},
    {"Tmp", kTemperature},  {"odts", kTemperature},   {"OnOff", kOnOff},       {"Enabled", kOnOff},
    {"Mode", kOnOff},       {"Select", kOnOff},       {"Duration", kDuration}, {"Time", kDuration},
    {"_us", kDuration},     {"_ms", kDuration},       {"Ms", kDuration},       {"Writes", kTraffic},
    {"Reads", kTraffic},    {"Sectors", kTraffic},    {"Xacts", kTraffic},     {"Erases", kTraffic},
    {"Progs", kTraffic},    {"pass", kPassOrRead},    {"Pass", kPassOrRead},   {"read", kPassOrRead},
    {"Read", kPassOrRead},
};

// All parts found in one pass over a name, one table step per byte: an
// automaton over the parts (a trie whose missing steps lead where the longest
// part-prefix that ends there goes on), built at compile time. The bytes that
// occur in no part are one class, which always leads back to the start.
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> out{};
    std::uint8_t next = 1;
    for (const NamePart& part : kNameParts)
        for (const char c : part.text)
            if (out[static_cast<unsigned char>(c)] == 0) out[static_cast<unsigned char>(c)] = next++;
    return out;
}();

constexpr std::size_t kByteClasses = [] {
    std::size_t most = 0;
    for (const std::uint8_t c : kByteClass) most = c > most ? c : most;
    return most + 1;
}();

constexpr std::size_t kMostStates = [] {
    std::size_t states = 1;
    for (const NamePart& part : kNameParts) states += part.text.size();
    return states;
}();

struct PartAutomaton {
    std::array<std::array<std::uint16_t, kByteClasses>, kMostStates> next{};
    std::array<std::uint8_t, kMostStates> groups{};  // of the parts that end at each state
};

constexpr PartAutomaton kPartAutomaton = [] {
    PartAutomaton a{};
    std::size_t states = 1;
    for (const NamePart& part : kNameParts) {
        std::size_t state = 0;
        for (const char c : part.text) {
            std::uint16_t& step = a.next[state][kByteClass[static_cast<unsigned char>(c)]];
            if (step == 0) step = static_cast<std::uint16_t>(states++);
            state = step;
        }
        a.groups[state] |= static_cast<std::uint8_t>(1u << part.group);
    }
    // Breadth first, so that the state a missing step falls back to is done.
    std::array<std::uint16_t, kMostStates> fallback{}, queue{};
    std::size_t head = 0, tail = 0;
    for (std::size_t c = 1; c < kByteClasses; ++c)
        if (const std::uint16_t t = a.next[0][c]; t != 0) queue[tail++] = t;
    while (head < tail) {
        const std::uint16_t state = queue[head++];
        for (std::size_t c = 1; c < kByteClasses; ++c) {
            std::uint16_t& step = a.next[state][c];
            if (step == 0) {
                step = a.next[fallback[state]][c];
                continue;
            }
            fallback[step] = a.next[fallback[state]][c];
            a.groups[step] |= a.groups[fallback[step]];
            queue[tail++] = step;
        }
    }
    return a;
}();

// The groups of every part found in the name.
constexpr unsigned groupsIn(std::string_view name) noexcept {
    unsigned groups = 0;
    std::uint16_t state = 0;
    for (const char c : name) {
        state = kPartAutomaton.next[state][kByteClass[static_cast<unsigned char>(c)]];
        groups |= kPartAutomaton.groups[state];
    }
    return groups;
}

constexpr NameTraits traitsOf(std::string_view name) noexcept {
    const unsigned groups = groupsIn(name);
    const auto in = [groups](Group g) { return (groups & (1u << g)) != 0; };
    NameTraits t{};
    t.trouble = in(kTrouble);
    if (in(kPercent))
        t.ftlSingle = NameClass::Percent;
    else if (in(kTemperature))
        t.ftlSingle = NameClass::Temperature;
    else if (t.trouble)
        t.ftlSingle = NameClass::Trouble;
    else if (in(kOnOff))
        t.ftlSingle = NameClass::OnOff;
    else if (in(kDuration))
        t.ftlSingle = NameClass::Duration;
    else if (in(kTraffic))
        t.ftlSingle = NameClass::Traffic;
    else
        t.ftlSingle = NameClass::Other;
    t.passOrRead = in(kPassOrRead);
    return t;
}

// The traits of every key of a table, worked out by the compiler from the
// table's names (generated beside the table from the same source).
template <std::size_t N>
constexpr std::array<NameTraits, N> traitsOfEach(const std::array<std::string_view, N>& names) {
    std::array<NameTraits, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = traitsOf(names[i]);
    return out;
}

constexpr auto kFTLTraits = traitsOfEach(synthetic::key_names::kFTL);
constexpr auto kMSPTraits = traitsOfEach(synthetic::key_names::kMSP);

// The traits of a key of `table`, from `traits`; a key from anywhere else
// (or a table that is not the one the names were generated from) is looked
// at afresh.
template <typename Key, std::size_t N>
NameTraits traitsOfKey(const Key& key, std::span<const Key> table, const std::array<NameTraits, N>& traits) noexcept {
    const std::less<const Key*> before;
    if (table.size() == N && !before(&key, table.data()) && before(&key, table.data() + table.size()))
        return traits[static_cast<std::size_t>(&key - table.data())];
    return traitsOf(key.name());
}

NameTraits traitsOfKey(const StatsBufferKey& key) noexcept { return traitsOfKey(key, statsBufferKeys(), kFTLTraits); }
NameTraits traitsOfKey(const MSPStatsKey& key) noexcept { return traitsOfKey(key, mspStatsKeys(), kMSPTraits); }

// Mostly 0, now and then 1 or 2.
constexpr std::uint64_t rare(std::uint64_t r) noexcept { return (r % 8 < 6) ? 0 : within(r >> 8, 1, 2); }

// A single counter's value; `traits` is what its name says.
constexpr std::uint64_t ftlSingleValue(std::uint32_t id, const NameTraits& traits, const Device& d,
                                       std::uint64_t r) noexcept {
    const std::uint64_t blocksPerVirtualBlock = 8;
    switch (id) {
        case 1: return within(r, 2, 4);    // version
        case 2: return d.hostWrites / 16;  // hostWriteXacts
        case 3: return d.hostReads / 16;   // hostReadXacts
        case 4: return d.hostWrites;
        case 5: return d.hostWrites - d.hostWrites / 10;  // hostWritesDyn
        case 6: return d.hostWrites / 10;                 // hostWritesStatic
        case 7: return d.hostReads;
        case 8: return d.hostWrites / 4;          // validLbas
        case 9: return d.boots - d.uncleanBoots;  // shutdowns
        case 10: return d.boots;
        case 11: return d.uncleanBoots;
        case 12: return within(r, 1000, 3000);        // IND_pool_free
        case 13: return 4096;                         // IND_pool_count
        case 16: return d.nandWrites - d.hostWrites;  // gcWrites
        case 17: return d.nandWrites / 1000;          // wearLevMoves
        case 18: return d.nandWrites;
        case 19: return d.nandReads;
        case 20: return d.averagePE * d.numVirtualBlocks;  // bandErases
        case 27: return d.hostWrites / 100;                // hostWritesMeta
        case 28: return d.boots * 50;                      // numSleepOps
        case 34: return d.powerOnHours;
        case 36: return 0;                                          // smartCritWarnings
        case 45: return d.averagePE + d.averagePE / 4;              // maxHighEnduranceBlockErases
        case 46: return within(r, 8, 40);                           // numFactoryBad
        case 47: return within(r, 0, 3);                            // numGrownBad
        case 48: return d.numVirtualBlocks / 8 + within(r, 0, 31);  // numFreeVirtualBlocks
        case 49: return 16384;                                      // bytesPerPage
        case 50: return 1536;                                       // pagesPerVirtualBlock
        case 51: return blocksPerVirtualBlock;
        case 52: return d.numVirtualBlocks;
        case 53: return 3;                                       // exportVersion
        case 56: return d.calendarTime - d.powerOnHours * 3600;  // utilFormatTime
        case 57: return d.calendarTime;
        case 58: return d.powerOnHours * 3600;  // wallTime
        case 184:
        case 192:
        case 239: return within(r, 50, 60);  // maxima
        case 185:
        case 240: return within(r, 25, 30);  // minima
        case 238:
        case 244: return within(r, 35, 45);                           // current
        case 603: return within(r, 30, 50);                           // chipIdTemperatureSample
        case 204: return d.powerOnHours * 3600 + within(r, 0, 3599);  // powerOnSeconds
        case 429: return within(r, 0, 2);                             // fwUpdatesPercentUsed
        case 430:
        case 431: return 1 + d.averagePE * 100 / 3000;  // slc/percentUsed
        case 532: return within(r, 95, 100);            // spareAvailablePercent
        case 565:
        case 581:
        case 629: return d.averagePE;
        case 582: return d.averagePE * 4;                      // averageSLCPECycles
        case 627: return d.averagePE / 2;                      // minSkinnyPECycles
        case 628: return d.averagePE * 2;                      // maxSkinnyPECycles
        case 666: return std::uint64_t{4} << within(r, 0, 2);  // nofDies
        default: break;
    }
    switch (traits.ftlSingle) {
        case NameClass::Percent: return within(r, 1, 30);
        case NameClass::Temperature: return within(r, 25, 60);
        case NameClass::Trouble: return rare(r);
        case NameClass::OnOff: return within(r, 0, 1);
        case NameClass::Duration: return within(r, 100, 100000);
        case NameClass::Traffic: return d.hostWrites / within(r, 10, 1000);
        case NameClass::Other: break;
    }
    return within(r, 0, 10000);
}

std::uint64_t ftlSingle(const StatsBufferKey& key, const Device& d, std::uint64_t r) {
    return ftlSingleValue(key.id, traitsOfKey(key), d, r);
}

// The first bin of a run is the fullest; later ones fall off from it.
constexpr std::uint64_t ftlRunBase(const NameTraits& traits, std::uint64_t r) noexcept {
    return traits.trouble ? rare(r) : within(r, 1000, 100000);
}

std::uint64_t ftlRun(const StatsBufferKey& key, std::uint32_t index, std::uint64_t r) {
    return ftlRunBase(traitsOfKey(key), r) / (std::uint64_t{index} + 1);
}

std::uint32_t mspValue(const MSPStatsKey& key, std::uint32_t index, std::uint64_t r, std::uint64_t perKey) {
    switch (key.id) {
        case 0x2003: return static_cast<std::uint32_t>(within(r, 25, 40));      // lower_die_temperature
        case 0x2004: return static_cast<std::uint32_t>(within(r, 40, 60));      // higher_die_temperature
        case 0x2007: return 2;                                                  // device_config
        case 0x200A: return static_cast<std::uint32_t>(within(perKey, 1, 12));  // fw_updates
        default: break;
    }
    const NameTraits traits = traitsOfKey(key);
    if (key.count > 1) {
        const std::uint64_t base = traits.trouble ? rare(perKey) : within(perKey, 1000, 50000);
        return static_cast<std::uint32_t>(base / (std::uint64_t{index} + 1));
    }
    if (traits.trouble) return static_cast<std::uint32_t>(rare(r));
    if (traits.passOrRead) return static_cast<std::uint32_t>(within(r, 100, 100000));
    return static_cast<std::uint32_t>(within(r, 0, 1000));
}

constexpr std::uint64_t draw(std::uint64_t seed, std::uint32_t id, std::uint32_t index) noexcept {
    return mix(mix(seed) ^ (std::uint64_t{id} << 24) ^ index);
}

// The synthetic controller's default seed: its FTL buffer, every key once and
// the end marker, is made by the compiler, with the same draws as at run time.
constexpr std::uint64_t kPrecomputedFTLSeed = 1;

constexpr std::size_t kPrecomputedFTLBytes = [] {
    std::size_t words = 2;  // the end marker
    for (const std::uint32_t count : synthetic::key_names::kFTLCounts) words += 1 + std::size_t{count};
    return words * 8;
}();

constexpr std::array<std::uint8_t, kPrecomputedFTLBytes> kPrecomputedFTL = [] {
    using synthetic::key_names::kFTLCounts;
    using synthetic::key_names::kFTLIds;
    std::array<std::uint8_t, kPrecomputedFTLBytes> out{};
    std::size_t at = 0;
    const auto word = [&out, &at](std::uint64_t w) {
        for (int i = 0; i < 8; ++i) out[at++] = static_cast<std::uint8_t>(w >> (8 * i));
    };
    const std::uint64_t seed = kPrecomputedFTLSeed;
    const Device d = makeDevice(seed);
    for (std::size_t k = 0; k < kFTLIds.size(); ++k) {
        const std::uint32_t id = kFTLIds[k];
        const std::uint32_t count = kFTLCounts[k];
        word((std::uint64_t{count} << 32) | id);
        if (count > 1) {
            const std::uint64_t base = ftlRunBase(kFTLTraits[k], draw(seed, id, 0));
            for (std::uint32_t i = 0; i < count; ++i) word(base / (std::uint64_t{i} + 1));
        } else {
            word(ftlSingleValue(id, kFTLTraits[k], d, draw(seed, id, 0)));
        }
    }
    word((std::uint64_t{1} << 32) | platform::kCounterBufferEndKey);
    word(0);
    return out;
}();

}  // namespace

std::span<const std::uint8_t> precomputedFTLBuffer(std::uint64_t seed) noexcept {
    if (seed != kPrecomputedFTLSeed) return {};
    return kPrecomputedFTL;
}

std::uint64_t plausibleFTLValue(const StatsBufferKey& key, std::uint32_t index, std::uint64_t seed) {
    // Runs draw once per key so that their bins fall off from one base.
    if (key.isRun()) return ftlRun(key, index, draw(seed, key.id, 0));
    return ftlSingle(key, deviceFor(seed), draw(seed, key.id, index));
}

void plausibleFTLValues(const StatsBufferKey& key, std::uint64_t seed, std::vector<std::uint64_t>& out) {
    out.clear();
    out.reserve(key.count);
    if (key.isRun()) {
        // The key's traits and its one draw serve every bin.
        const std::uint64_t base = ftlRunBase(traitsOfKey(key), draw(seed, key.id, 0));
        for (std::uint32_t i = 0; i < key.count; ++i) out.push_back(base / (std::uint64_t{i} + 1));
        return;
    }
    const Device& d = deviceFor(seed);
    for (std::uint32_t i = 0; i < key.count; ++i) out.push_back(ftlSingle(key, d, draw(seed, key.id, i)));
}

std::uint32_t plausibleMSPValue(const MSPStatsKey& key, std::uint32_t index, std::uint64_t seed) {
    return mspValue(key, index, draw(seed, key.id, index), draw(seed, key.id, 0));
}

std::vector<std::uint8_t> plausibleFTLBuffer(std::uint64_t seed) {
    std::vector<std::uint8_t> out;
    appendEveryFTLKey(
        out, [seed](const StatsBufferKey& key, std::uint32_t index) { return plausibleFTLValue(key, index, seed); });
    appendCounterEndMarker(out);
    return out;
}

std::vector<std::uint8_t> plausibleMSPBuffer(std::uint64_t seed) {
    std::vector<std::uint8_t> out;
    appendEveryMSPKey(
        out, [seed](const MSPStatsKey& key, std::uint32_t index) { return plausibleMSPValue(key, index, seed); });
    appendMSPEndMarker(out);
    return out;
}

}  // namespace nandinfo
