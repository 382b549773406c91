// The FTL counter buffer as the gatherer takes it: parse into a context, make
// the dictionary, release the context. The sanitizers report any read outside
// the buffer and any node left behind.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz/context_checks.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    nandinfo::GenericParserContext cxt{};
    const std::uint32_t handled = nandinfo::ASPFTLParseBufferToCxt(&cxt, data, static_cast<std::uint32_t>(size));
    // Each counter handled and each run element stored is one pair.
    FUZZ_CHECK(fuzz::checkContextLists(cxt) == handled);
    fuzz::checkContextDictionary(cxt, nandinfo::CreateDictFromCxt(&cxt));
    nandinfo::ReleaseGenericParserCxt(&cxt);
    FUZZ_CHECK(cxt.keyHead == nullptr && cxt.valueHead == nullptr);
    return 0;
}
