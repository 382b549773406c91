#include "nandinfo/parsers/ftl_parser.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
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

pv::Value ASPFTLParseBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count) {
    count = 0;
    pv::Value dict = pv::Dictionary();
    if (buffer == nullptr) return dict;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    const std::uint64_t words = bytes.size() / kWordSize;
    // Every distinct key the table can give, at most: a buffer that repeats
    // its key set many times still makes only this many entries.
    static const std::uint64_t kMostKeys = [] {
        std::uint64_t total = 0;
        for (const StatsBufferKey& k : statsBufferKeys()) total += k.count;
        return total;
    }();
    dict.reserve(static_cast<std::size_t>(std::min(words, kMostKeys)));

    // The context path writes a run element's key as prefix and index, cut to
    // a node's text; the same key is made here in place.
    char text[detail::kNodeTextLimit + 24];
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
            try {
                dict.setKey(pv::Key::referring(key->name.substr(0, detail::kNodeTextMax)),
                            pv::U64(platform::wire::loadLE64(elements, 0)));
            } catch (const std::bad_alloc&) {
                detail::recordMessage(key->addMessage);
            }
            ++count;
            continue;
        }

        if (n != key->count) detail::recordMessage(key->mismatchMessage, n);
        const std::uint32_t stored = std::min(n, key->count);
        try {
            if (stored == 1) {
                dict.setKey(pv::Key::referring(key->prefix.substr(0, detail::kNodeTextMax)),
                            pv::U64(platform::wire::loadLE64(elements, 0)));
            } else {
                const std::size_t prefix = std::min(key->prefix.size(), detail::kNodeTextMax);
                std::memcpy(text, key->prefix.data(), prefix);
                for (std::uint32_t i = 0; i < stored; ++i) {
                    char* const end = std::to_chars(text + prefix, text + sizeof text, i).ptr;
                    const std::size_t length = std::min<std::size_t>(end - text, detail::kNodeTextMax);
                    dict.setKey(pv::Key(std::string_view(text, length)),
                                pv::U64(platform::wire::loadLE64(elements, i * kWordSize)));
                }
            }
        } catch (const std::bad_alloc&) {
            detail::recordMessage(key->addMessage);
            break;
        }
        count += stored;
    }
    return dict;
}

}  // namespace nandinfo
