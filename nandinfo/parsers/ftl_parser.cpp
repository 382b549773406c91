#include "nandinfo/parsers/ftl_parser.hpp"

#include <algorithm>
#include <span>

#include "nandinfo/parsers/context_list.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/wire.hpp"
#include "nandinfo/parsers/table_message.hpp"

namespace nandinfo {

namespace {

constexpr std::uint32_t kEndKey = 0xFFFF;
// IDs above this one end the buffer; the ID itself is ordinary.
constexpr std::uint32_t kLastOrdinaryKey = 0x30000000;
constexpr std::uint64_t kWordSize = 8;

}  // namespace

std::uint32_t ASPFTLParseBufferToCxt(GenericParserContext* cxt, const void* buffer, std::uint32_t size) {
    if (buffer == nullptr) return 0;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    const std::uint64_t words = bytes.size() / kWordSize;

    std::uint32_t count = 0;
    std::uint64_t word = 0;
    while (word < words) {
        const std::uint64_t header = platform::wire::loadLE64(bytes, word * kWordSize);
        ++word;
        const auto id = static_cast<std::uint32_t>(header);
        const auto n = static_cast<std::uint32_t>(header >> 32);
        if (n == 0) continue;
        if (id == kEndKey || id > kLastOrdinaryKey) break;
        if (n > words - word) break;

        const std::span<const std::uint8_t> elements = bytes.subspan(word * kWordSize, n * kWordSize);
        word += n;

        const StatsBufferKey* key = findStatsBufferKey(id);
        if (key == nullptr) continue;

        if (!key->isRun()) {
            // A counter that cannot be stored is still counted and decoding
            // goes on; only the message tells that it is missing.
            if (cxt == nullptr || !detail::appendPair(*cxt, {}, key->name, platform::wire::loadLE64(elements, 0)))
                detail::recordMessage(key->addMessage);
            ++count;
            continue;
        }

        if (n != key->count) detail::recordMessage(key->mismatchMessage, n);
        const std::uint32_t stored = std::min(n, key->count);
        if (cxt == nullptr || !detail::appendRun(*cxt, key->prefix, elements, kWordSize, stored)) {
            detail::recordMessage(key->addMessage);
            break;
        }
        count += stored;
    }
    return count;
}

}  // namespace nandinfo
