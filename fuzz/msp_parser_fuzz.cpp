// One MSP statistics buffer as the gatherer takes it: parse into a context,
// make the dictionary, release the context.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz/context_checks.hpp"
#include "nandinfo/parsers/msp_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return 0;
    nandinfo::GenericParserContext cxt{};
    const std::uint32_t added = nandinfo::ASPMSPParseBufferToCxt(&cxt, data, static_cast<std::int32_t>(size));
    FUZZ_CHECK(fuzz::checkContextLists(cxt) == added);
    fuzz::checkContextDictionary(cxt, nandinfo::CreateDictFromCxt(&cxt));
    nandinfo::ReleaseGenericParserCxt(&cxt);
    FUZZ_CHECK(cxt.keyHead == nullptr && cxt.valueHead == nullptr);
    return 0;
}
