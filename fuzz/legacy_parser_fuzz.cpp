// The statistics buffer through the legacy decoder, then made the legacy NAND
// info dictionary as the structured log makes it, then released as its
// callers release it: the whole record must come back zero-filled. The
// dictionary's counter entries are checked against the pairs read one by one
// through the key map's and the roles' own lookups: each exported key once,
// in the order of its first pair, with the value of its last.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz/context_checks.hpp"
#include "nandinfo/health/key_map.hpp"
#include "nandinfo/health/legacy_counter_roles.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/round_sig.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"

namespace {

// Entries before the counters with the structured-log flag set: the geometry,
// operation and wear slots and the five histogram slots.
constexpr std::size_t kSlotEntries = 21;
// After them: the four maintenance figures, and the partition size before
// those when both starts were seen.
constexpr std::size_t kMaintenanceEntries = 4;

void checkDictionary(const nandinfo::LegacyStatsContext& cxt) {
    struct Expected {
        std::string_view key;
        std::int64_t value;
    };
    std::vector<Expected> counters;
    std::unordered_map<std::string_view, std::size_t> at;
    for (auto *k = cxt.keyHead, *v = cxt.valueHead; k != nullptr && v != nullptr; k = k->next, v = v->next) {
        const std::string_view name = fuzz::nodeText(*k);
        if (nandinfo::legacyCounterRole(name)) continue;
        const nandinfo::KeyMapRow* row = nandinfo::findKeyMapRow(name);
        if (row == nullptr) continue;
        std::uint64_t value = v->value;
        if (name == "maxMemLowDuration" || name == "maxMemChokeDuration")
            value = nandinfo::roundSig(static_cast<std::uint32_t>(value), 3);
        const auto [place, added] = at.try_emplace(row->key(), counters.size());
        if (added) counters.push_back({row->key(), 0});
        counters[place->second].value = static_cast<std::int64_t>(value);
    }

    const pv::Value d = nandinfo::createNANDInfoDictionary(cxt, true);
    FUZZ_CHECK(d.isDictionary());
    const auto entries = d.entries();
    FUZZ_CHECK(entries.size() >= kSlotEntries + counters.size() + kMaintenanceEntries);
    FUZZ_CHECK(entries.size() <= kSlotEntries + counters.size() + kMaintenanceEntries + 1);
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const pv::Entry& e = entries[kSlotEntries + i];
        FUZZ_CHECK(e.first.view() == counters[i].key);
        FUZZ_CHECK(e.second == pv::I64(counters[i].value));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    nandinfo::LegacyStatsContext cxt{};
    const int ok = nandinfo::ASPParseBufferToCxt(&cxt, data, static_cast<std::uint32_t>(size));
    FUZZ_CHECK(ok == 0 || ok == 1);
    FUZZ_CHECK(cxt.driverVersion == -1);
    fuzz::checkContextLists(cxt);
    checkDictionary(cxt);
    nandinfo::ASPReleaseContext(&cxt);
    unsigned char bytes[sizeof cxt];
    std::memcpy(bytes, &cxt, sizeof cxt);
    for (const unsigned char b : bytes) FUZZ_CHECK(b == 0);
    return 0;
}
