// Decodes one FTL record and rounds a counter with the installed library;
// prints what it got and exits 0 only when both are right.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "nandinfo/health/round_sig.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"
#include "platform/wire.hpp"
#include "pv/value.hpp"

int main() {
    // One record: key 4 (hostWrites) with one element, little-endian words.
    std::vector<std::uint8_t> buffer;
    platform::wire::appendLE(buffer, (std::uint64_t{1} << 32) | 4u, 8);
    platform::wire::appendLE(buffer, 123456789u, 8);
    nandinfo::GenericParserContext cxt{};
    const std::uint32_t decoded =
        nandinfo::ASPFTLParseBufferToCxt(&cxt, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    const pv::Value counters = nandinfo::CreateDictFromCxt(&cxt);
    nandinfo::ReleaseGenericParserCxt(&cxt);

    const pv::Value hostWrites = counters.get("hostWrites");
    const std::uint64_t value = hostWrites ? hostWrites.asU64() : 0;
    const std::uint64_t rounded = nandinfo::roundSig(value, 3);
    std::printf("decoded %u hostWrites %llu rounded %llu\n", static_cast<unsigned>(decoded),
                static_cast<unsigned long long>(value), static_cast<unsigned long long>(rounded));
    return decoded == 1 && value == 123456789u && rounded == 123000000u ? 0 : 1;
}
