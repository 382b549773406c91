// The NVMe health log page as the host platform reads it (from the drive or a
// captured tree), decoded and written as the counter buffer the storage
// library reads; that buffer must parse back to the same figures.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"
#include "platform/host/health_counters.hpp"
#include "platform/host/nvme_health.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = host::decodeNvmeHealthLog(std::span<const std::uint8_t>(data, size));
    FUZZ_CHECK(result.ok() == (size == host::kNvmeHealthLogSize));
    if (!result) return 0;
    const auto buffer = host::encodeNvmeHealth(*result);
    nandinfo::GenericParserContext cxt{};
    FUZZ_CHECK(nandinfo::ASPFTLParseBufferToCxt(&cxt, buffer.data(), static_cast<std::uint32_t>(buffer.size())) != 0);
    const pv::Value dict = nandinfo::CreateDictFromCxt(&cxt);
    nandinfo::ReleaseGenericParserCxt(&cxt);
    FUZZ_CHECK(dict.get("percentUsed").asU64() == result->percentageUsed);
    FUZZ_CHECK(dict.get("ueccReads").asU64() == result->mediaErrors);
    return 0;
}
