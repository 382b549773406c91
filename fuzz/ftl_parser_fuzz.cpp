// The FTL counter buffer as the gatherer takes it: parse into a context, make
// the dictionary, release the context. The sanitizers report any read outside
// the buffer and any node left behind.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/context_checks.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    nandinfo::GenericParserContext cxt{};
    const std::uint32_t handled = nandinfo::ASPFTLParseBufferToCxt(&cxt, data, static_cast<std::uint32_t>(size));
    // Each counter handled and each run element stored is one pair.
    FUZZ_CHECK(fuzz::checkContextLists(cxt) == handled);
    const pv::Value dict = nandinfo::CreateDictFromCxt(&cxt);
    fuzz::checkContextDictionary(cxt, dict);
    // Told the parser's count, a large context is read with its nodes fetched
    // ahead; the dictionary is the same.
    FUZZ_CHECK(nandinfo::CreateDictFromCxt(&cxt, {}, handled) == dict);
    // The decoder straight into a dictionary gives what the context path
    // gives: the same count, and the same keys in the same order with the
    // same values (every value is an unsigned 64-bit number on both paths).
    // Both ways of taking its keys (made on the spot, from the table).
    for (const auto source :
         {nandinfo::detail::FTLDictKeySource::madeOnTheSpot, nandinfo::detail::FTLDictKeySource::table}) {
        std::uint32_t direct = 0;
        const pv::Value straight =
            nandinfo::detail::parseFTLBufferToDict(data, static_cast<std::uint32_t>(size), direct, source);
        FUZZ_CHECK(direct == handled);
        FUZZ_CHECK(straight == dict);
        const auto a = straight.entries();
        const auto b = dict.entries();
        FUZZ_CHECK(a.size() == b.size());
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) FUZZ_CHECK(a[i].first == b[i].first);
    }
    // Checked without decoding, it gives the same count; a few counters read
    // straight from it (some the dictionary holds, one it may not) are the
    // dictionary's.
    FUZZ_CHECK(nandinfo::detail::checkFTLBuffer(data, static_cast<std::uint32_t>(size)) == handled);
    std::vector<std::string> names{"hostWrites", "ECBins_0", "ECBins_00"};
    const auto entries = dict.entries();
    for (std::size_t i = 0; i < entries.size(); i += 1 + entries.size() / 4)
        names.emplace_back(entries[i].first.view());
    const std::vector<std::string_view> views(names.begin(), names.end());
    const pv::Value some = nandinfo::detail::readFTLCounters(data, static_cast<std::uint32_t>(size), views);
    for (const std::string& name : names) FUZZ_CHECK(some.get(name) == dict.get(name));
    nandinfo::ReleaseGenericParserCxt(&cxt);
    FUZZ_CHECK(cxt.keyHead == nullptr && cxt.valueHead == nullptr);
    return 0;
}
