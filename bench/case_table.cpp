/*
 * Holds the constant table that ties each benchmark to its baseline, item unit and report section,
 * and hands it out whole or by name. Names are plain strings that have to match the registered
 * benchmarks, and nothing here checks that they do. A baseline can be a case in its own right:
 * copy_nand_info is held against legacy_decode, which has its own row against legacy_baseline. The
 * table is never written after compilation, so pointers and spans into it stay valid.
 */
#include "case_table.hpp"

#include <array>

namespace bench {
namespace {

constexpr std::string_view kDecoderWalk =
    "walk of the same buffer, each key looked up in the same table, (name, value) pairs written to a preallocated "
    "array";
// Shared by the rows of the Lookups section, where first and last name positions in one table.
constexpr std::string_view kFirstEntry = "the same lookup of the table's first entry";

// Fields are given by position, and the trailing ones left out fall back to no scaling and no
// goal, as for round_sig. A goal without scaling therefore needs the false spelled out, as in
// dict_from_cxt. With its goal of 5, a baseline of 2 us allows that case up to 10 us. The array
// takes its size from the rows, so adding one needs no count changed.
constexpr std::array kCases{
    BenchCase{"ftl_decode", "ftl_baseline", "value", kDecoderWalk, Section::Cases, true, 15},
    BenchCase{"ftl_dict_decode", "ftl_baseline", "value", kDecoderWalk, Section::Cases, true, 8},
    BenchCase{"msp_decode", "msp_baseline", "value", kDecoderWalk, Section::Cases, true, 12},
    BenchCase{"legacy_decode", "legacy_baseline", "value",
              "the FTL walk of the same buffer (the legacy decoder reads that format with that key table)",
              Section::Cases, true, 20},
    BenchCase{"dict_from_cxt", "cxt_walk", "value",
              "walk of the context's two lists, (name, value) pairs written to a preallocated array", Section::Cases,
              false, 5},
    BenchCase{"round_sig", "truncate_baseline", "value",
              "one division and one multiplication by a precomputed power of ten", Section::Cases},
    BenchCase{"filtered_dict", "filtered_dict_baseline", "source entry",
              "the same output dictionary built from a list of its entries, rounded beforehand", Section::Cases},
    BenchCase{"copy_nand_info", "legacy_decode", "value",
              "legacy_decode: the same buffer decoded and made a dictionary in memory, no device", Section::Cases,
              true},
    BenchCase{"copy_whitelisted_ftl", "filtered_dict", "output entry",
              "filtered_dict: the whitelist filter with rounding alone, on the counters decoded beforehand",
              Section::Cases},
    BenchCase{"collect_options_1", "collect_baseline", "event",
              "the run's event lines appended to a file as the simulated service does: open, one write, one flush",
              Section::Cases},
    BenchCase{"view_document_parse", "view_document_baseline", "field",
              "the JSON library's own parse of the same text, into its own tree", Section::Cases},
    BenchCase{"diagreport_storage", "nandinfo_version", "run", "one `nandinfo --version` process run", Section::Cases,
              false, 1.5},
    BenchCase{"nandinfo_version", "empty_program", "run", "one run of a C++ program that does nothing", Section::Cases,
              false, 2},
    BenchCase{"lookup_ftl_key/last", "lookup_ftl_key/first", "lookup", kFirstEntry, Section::Lookups},
    BenchCase{"lookup_msp_key/last", "lookup_msp_key/first", "lookup", kFirstEntry, Section::Lookups},
    BenchCase{"lookup_whitelist/last", "lookup_whitelist/first", "lookup", kFirstEntry, Section::Lookups},
    BenchCase{"lookup_key_map/last", "lookup_key_map/first", "lookup", kFirstEntry, Section::Lookups},
    BenchCase{"lookup_event_fields/last", "lookup_event_fields/first", "lookup", kFirstEntry, Section::Lookups},
    BenchCase{"lookup_view_field/last", "lookup_view_field/first", "lookup", kFirstEntry, Section::Lookups},
};

}  // namespace

std::span<const BenchCase> benchCases() noexcept { return kCases; }

// Compares the whole name, so "lookup_ftl_key/last" is found but "lookup_ftl_key" is not, and a
// name with a run argument such as "ftl_decode/10" gives null. A name that stands only as a
// baseline, such as "ftl_baseline", gives null as well.
const BenchCase* findBenchCase(std::string_view name) noexcept {
    // Bound by reference because the address of the element is returned; a copy would be gone when
    // the loop ends.
    for (const BenchCase& c : kCases)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace bench
