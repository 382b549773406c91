/*
 * Turns a seed into the bytes of three kinds of device list. Each builder mixes the seed with its
 * own constant, draws its figures from small offsets of the result, collects them in records and
 * passes those to the list's encoder. The offsets tie a figure to its place, so changing one
 * changes the bytes that a seed gives.
 */
#include "synthetic/plausible_lists.hpp"

#include "synthetic/defects_list_encoder.hpp"
#include "synthetic/seeded_draw.hpp"
#include "synthetic/telemetry_list_encoder.hpp"
#include "synthetic/validity_list_encoder.hpp"

namespace nandinfo {
namespace {

using seeded::mix;

// The lists' figures are all 32-bit; a draw in a 32-bit range stays in it.
constexpr std::uint32_t within(std::uint64_t r, std::uint32_t lo, std::uint32_t hi) noexcept {
    return static_cast<std::uint32_t>(seeded::within(r, lo, hi));
}

// The block words that any of the five layouts reads lie below 533.
constexpr std::uint32_t kUsedBlockWords = 533;

}  // namespace

std::vector<std::uint8_t> plausibleValidityList(std::uint64_t seed) {
    const std::uint64_t r = mix(seed ^ 0x56414C4944ull);
    std::vector<ValidityRecord> records;
    // Four lists, each with a few bands' valid-page percentages.
    for (std::uint32_t list = 0; list < 4; ++list) {
        const std::uint32_t bands = within(mix(r + list), 3, 6);
        for (std::uint32_t b = 0; b < bands; ++b) {
            // A list has at most 6 bands, so steps of 16 keep the offsets of different lists
            // apart: list 1, band 2 draws from r + 118.
            records.push_back({list, static_cast<std::int32_t>(within(mix(r + 16 * list + b + 100), 5, 100))});
        }
    }
    return encodeValidityList(records, within(mix(r + 7), 0, 2));
}

std::vector<std::uint8_t> plausibleTelemetryList(std::uint64_t seed, std::uint32_t buses, std::uint32_t listIndex) {
    // The list index enters above the constant's bits, so lists 0 and 1 of one seed start from
    // different inputs.
    const std::uint64_t r = mix(seed ^ (std::uint64_t{listIndex} << 40) ^ 0x54454C45ull);
    std::vector<TelemetryBus> out(buses);
    for (std::uint32_t b = 0; b < buses; ++b) {
        const std::uint64_t rb = mix(r + b);
        TelemetryBus& bus = out[b];
        // Most reads finish in the first stages; each later stage sees fewer.
        std::uint32_t count = within(rb, 200000, 900000);
        bus.blockWords.reserve(kUsedBlockWords);
        for (std::uint32_t w = 0; w < kUsedBlockWords; ++w) {
            // The 0 to 50 added here is noise on the written word only; it is not carried into the
            // next count.
            bus.blockWords.emplace_back(w, count + within(mix(rb + w), 0, 50));
            // A count of 200000 is followed by 100000 to 100003, and after some twenty halvings
            // only single digits remain.
            count = count / 2 + within(mix(rb + w + 1000), 0, 3);
            // Word 31 is already written, so the new start takes effect at word 32 and each run of
            // 32 words falls off by itself.
            if (w % 32 == 31) count = within(mix(rb + w + 2000), 1000, 90000);
        }
        const std::int32_t pe = static_cast<std::int32_t>(within(mix(rb + 1), 30, 150));
        bus.record = {static_cast<std::int32_t>(within(mix(rb + 2), 0, 4000)),  // RD
                      pe,
                      static_cast<std::int32_t>(within(mix(rb + 3), 1, 5)),    // Max_PE_rate
                      static_cast<std::int32_t>(within(mix(rb + 4), 20, 60)),  // t0
                      static_cast<std::int32_t>(within(mix(rb + 5), 0, 30)),   // Ret
                      static_cast<std::int32_t>(within(mix(rb + 6), 0, 2)),    // block_type
                      1536,                                                    // num_pages
                      0};
    }
    return encodeTelemetryList(out);
}

std::vector<std::uint8_t> plausibleDefectsList(std::uint64_t seed) {
    const std::uint64_t r = mix(seed ^ 0x444546ull);
    const std::uint32_t grown = within(mix(r + 1), 1, 4);
    std::vector<DefectEntry> entries;
    for (std::uint32_t i = 0; i < grown; ++i) {
        // Entry draws start at r + 10, clear of r + 1 and r + 2, which give the two counts.
        const std::uint64_t ri = mix(r + 10 + i);
        entries.push_back(DefectEntry{
            static_cast<std::uint16_t>(within(ri, 0, 1)),
            static_cast<std::uint16_t>(within(mix(ri + 1), 0, 3)),
            within(mix(ri + 2), 0, 1),
            within(mix(ri + 3), 8, 2047),
            within(mix(ri + 4), 10, 150),
            within(mix(ri + 5), 1, 9),
            within(mix(ri + 6), 0, 1535),
            static_cast<std::int8_t>(within(mix(ri + 7), 25, 60)),
            within(mix(ri + 8), 0, 2),
        });
    }
    // The factory count is a figure of its own; only the 1 to 4 grown defects have entries.
    return encodeDefectsList(within(mix(r + 2), 10, 60), entries);
}

}  // namespace nandinfo
