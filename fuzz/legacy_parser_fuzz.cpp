// The statistics buffer through the legacy decoder, then released as its
// callers release it: the whole record must come back zero-filled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz/context_checks.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    nandinfo::LegacyStatsContext cxt{};
    const int ok = nandinfo::ASPParseBufferToCxt(&cxt, data, static_cast<std::uint32_t>(size));
    FUZZ_CHECK(ok == 0 || ok == 1);
    FUZZ_CHECK(cxt.driverVersion == -1);
    fuzz::checkContextLists(cxt);
    nandinfo::ASPReleaseContext(&cxt);
    unsigned char bytes[sizeof cxt];
    std::memcpy(bytes, &cxt, sizeof cxt);
    for (const unsigned char b : bytes) FUZZ_CHECK(b == 0);
    return 0;
}
