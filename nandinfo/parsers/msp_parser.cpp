/*
 * Walks the buffer entry by entry, looks each key up in the key table and appends its elements to
 * the context as one run. Unknown keys and empty entries are stepped over. An end key, a truncated
 * entry or a failed append stops the walk, and the total reached so far is returned.
 */
#include "nandinfo/parsers/msp_parser.hpp"

#include <algorithm>
#include <span>

#include "nandinfo/parsers/context_list.hpp"
#include "platform/wire.hpp"
#include "nandinfo/parsers/msp_keys.hpp"
#include "nandinfo/parsers/table_message.hpp"

namespace nandinfo {

namespace {

constexpr std::uint16_t kSkipKey = 0x2FFE;
constexpr std::uint16_t kEndKey = 0x2FFF;
constexpr std::uint64_t kHeaderSize = 4;
constexpr std::uint32_t kElementSize = 4;

}  // namespace

std::uint32_t ASPMSPParseBufferToCxt(GenericParserContext* cxt, const void* buffer, std::int32_t length) {
    // A negative length is as unusable as none: there is nothing to read.
    if (buffer == nullptr || length <= 0) {
        detail::recordMessage("ASPMSPParseBufferToCxt: Passed in invalid buffer or empty buffer");
        return 0;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer),
                                              static_cast<std::size_t>(length));

    // Every pair takes an element of the buffer at least.
    if (cxt != nullptr) detail::adviseKeptNodes(bytes.size() / kElementSize);
    std::uint32_t total = 0;
    std::uint64_t position = 0;
    // The position never passes the end, so the subtraction cannot wrap; one to three leftover
    // bytes end the walk.
    while (bytes.size() - position >= kHeaderSize) {
        const std::uint16_t id = platform::wire::loadLE16(bytes, position);
        const std::uint16_t dataLength = platform::wire::loadLE16(bytes, position + 2);
        position += kHeaderSize;
        // Tested before the key, so an end key without data does not stop the walk.
        if (dataLength == 0) continue;
        if (dataLength > bytes.size() - position) break;

        const std::span<const std::uint8_t> data = bytes.subspan(position, dataLength);
        // Moved on before the key tests, so that every continue below lands on the next header.
        position += dataLength;
        if (id == kSkipKey) continue;
        if (id == kEndKey) break;

        const MSPStatsKey* key = findMSPStatsKey(id);
        if (key == nullptr) continue;

        if (std::uint64_t{dataLength} != std::uint64_t{key->count} * kElementSize)
            detail::recordMessage(key->sizeMessage(), dataLength);
        // Counts whole elements only: for a configured count of 4, 10 bytes give 2 and 20 bytes
        // give 4.
        const std::uint32_t elements = std::min<std::uint32_t>(key->count, dataLength / kElementSize);
        // A null context fails here, at the first known key with data, so the total is still 0.
        if (cxt == nullptr || !detail::appendRun(*cxt, key->name(), data, kElementSize, elements)) {
            detail::recordMessage(key->addMessage());
            break;
        }
        total += elements;
    }
    return total;
}

}  // namespace nandinfo
