/*
 * Decodes FTL and MSP counter buffers, and the paired lists of a parser context, into a caller's
 * array without allocating. Both buffer walks read a record header, drop empty records, stop at an
 * end id or a record longer than what is left, then look the id up and step over the payload. A
 * full array ends the storing in them but not the walking, while walkContext stops there.
 */
#include "baseline_walk.hpp"

#include <algorithm>

#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/wire.hpp"
#include "nandinfo/parsers/msp_keys.hpp"

namespace bench {

std::size_t walkFTLBuffer(std::span<const std::uint8_t> buffer, std::span<NamedValue> out) noexcept {
    std::size_t written = 0;
    std::uint64_t words = buffer.size() / 8;
    std::uint64_t offset = 0;
    while (words > 0) {
        const std::uint64_t header = platform::wire::loadLE64(buffer, offset);
        offset += 8;
        --words;
        // The low half is the id and the high half the payload's word count: 0x0000000300000010 is
        // id 16 with three words.
        const auto id = static_cast<std::uint32_t>(header);
        const auto count = static_cast<std::uint32_t>(header >> 32);
        if (count == 0) continue;
        // The header is already taken off words, so this bound keeps every payload load below
        // inside the buffer.
        if (id == 0xFFFF || id > 0x30000000 || count > words) break;
        if (const nandinfo::StatsBufferKey* key = nandinfo::findStatsBufferKey(id)) {
            const std::uint32_t stored = key->isRun() ? std::min(count, key->count) : 1;
            for (std::uint32_t i = 0; i < stored && written < out.size(); ++i) {
                out[written++] = {key->prefix(), i, platform::wire::loadLE64(buffer, offset + 8 * std::uint64_t{i})};
            }
        }
        offset += 8 * std::uint64_t{count};
        words -= count;
    }
    return written;
}

std::size_t walkMSPBuffer(std::span<const std::uint8_t> buffer, std::span<NamedValue> out) noexcept {
    std::size_t written = 0;
    std::uint64_t offset = 0;
    // The length check below keeps offset within the buffer, so this unsigned subtraction cannot
    // wrap.
    while (buffer.size() - offset >= 4) {
        const std::uint16_t id = platform::wire::loadLE16(buffer, offset);
        const std::uint16_t length = platform::wire::loadLE16(buffer, offset + 2);
        offset += 4;
        if (length == 0) continue;
        if (length > buffer.size() - offset || id == 0x2FFF) break;
        if (const nandinfo::MSPStatsKey* key = nandinfo::findMSPStatsKey(id)) {
            // The length is in bytes: 10 gives at most two values, and the odd two bytes are
            // skipped with the payload.
            const std::uint32_t stored = std::min<std::uint32_t>(key->count, length / 4);
            for (std::uint32_t i = 0; i < stored && written < out.size(); ++i) {
                out[written++] = {key->name(), i, platform::wire::loadLE32(buffer, offset + 4 * std::uint64_t{i})};
            }
        }
        offset += length;
    }
    return written;
}

std::size_t walkContext(const nandinfo::GenericParserContext& cxt, std::span<NamedValue> out) noexcept {
    std::size_t written = 0;
    const nandinfo::ContextNode* key = cxt.keyHead;
    const nandinfo::ContextNode* value = cxt.valueHead;
    for (; key && value && written < out.size(); key = key->next, value = value->next) {
        out[written++] = {std::string_view(key->text), 0, value->value};
    }
    return written;
}

}  // namespace bench
