#include "nandinfo/parsers/parser_context.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "nandinfo/parsers/context_list.hpp"

namespace nandinfo {

namespace {

// Keys that CreateDictFromCxt makes room for at most before it begins.
constexpr std::size_t kMostReserved = std::size_t{1} << 12;

// Pairs from which a context is taken to be larger than the core's caches.
constexpr std::size_t kLargeContextPairs = std::size_t{1} << 14;
// How many pairs ahead the large context's nodes are fetched.
constexpr std::uintptr_t kPairsAhead = 8;

// Asks for the nodes of the pair `kPairsAhead` pairs on. A list is read by
// following its links, each a load that waits for the one before, so the
// processor cannot run ahead by itself; but nodes handed out one after the
// other lie at a steady distance from each other, so the distance between
// this key node and the next one says where the later pairs most likely are
// (the key node, then its value node). A guess that is wrong fetches memory
// for nothing and changes no result.
inline void fetchAhead(const ContextNode* key) noexcept {
    const ContextNode* next = key->next;
    if (next == nullptr) return;
    // Addresses as integers: a guess need not point into any object.
    const auto here = reinterpret_cast<std::uintptr_t>(key);
    const std::uintptr_t ahead = here + (reinterpret_cast<std::uintptr_t>(next) - here) * kPairsAhead;
    for (std::uintptr_t line = 0; line < 2 * sizeof(ContextNode); line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + line));
}

std::string_view textOrEmpty(const char* text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

int AddSingleValueToGenericContext(GenericParserContext* cxt, const char* prefix, const char* name,
                                   std::uint64_t value) {
    if (cxt == nullptr) return 0;
    return detail::appendPair(*cxt, textOrEmpty(prefix), textOrEmpty(name), value) ? 1 : 0;
}

int AddMultipleFieldsToGenericContext(GenericParserContext* cxt, const char* name, const void* elements,
                                      std::uint32_t elementSize, std::uint32_t count) {
    if (elementSize == 0 || count == 0) return 1;
    if (cxt == nullptr || elements == nullptr) return 0;
    // The caller vouches for elementSize x count bytes; the product is taken in
    // 64 bits so that it cannot wrap.
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(elements),
                                              static_cast<std::size_t>(std::uint64_t{elementSize} * count));
    return detail::appendRun(*cxt, textOrEmpty(name), bytes, elementSize, count) ? 1 : 0;
}

void ReleaseGenericParserCxt(GenericParserContext* cxt) {
    if (cxt == nullptr) return;
    detail::releaseLists(*cxt);
}

pv::Value CreateDictFromCxt(const GenericParserContext* cxt, const KeyFilter& filter) {
    return CreateDictFromCxt(cxt, filter, 0);
}

pv::Value CreateDictFromCxt(const GenericParserContext* cxt, const KeyFilter& filter, std::size_t expectedPairs) {
    pv::Value dict = pv::Dictionary();
    if (cxt == nullptr) return dict;
    // The count is of pairs, and a buffer that repeats its keys has far fewer
    // keys than pairs: room for the keys of every generated table (a few
    // thousand) is made at once, and a larger dictionary grows as it fills.
    // Room for all the pairs of a large context would spread the index over
    // megabytes that every lookup then misses the cache in.
    dict.reserve(std::min(expectedPairs, kMostReserved));
    const ContextNode* key = cxt->keyHead;
    const ContextNode* value = cxt->valueHead;
    if (!filter) {
        // Built in place: a later pair with a known key replaces its value and
        // keeps its place.
        if (expectedPairs >= kLargeContextPairs) {
            for (; key != nullptr && value != nullptr; key = key->next, value = value->next) {
                fetchAhead(key);
                dict.setU64(std::string_view(key->text, detail::textLength(*key)), value->value);
            }
            return dict;
        }
        for (; key != nullptr && value != nullptr; key = key->next, value = value->next)
            dict.setU64(std::string_view(key->text, detail::textLength(*key)), value->value);
        return dict;
    }
    // The filter answers by key alone, so asking it once per distinct key
    // keeps exactly the pairs that asking per pair would keep; the keys it
    // refused are remembered here.
    pv::Value refused = pv::Dictionary();
    for (; key != nullptr && value != nullptr; key = key->next, value = value->next) {
        const std::string_view name(key->text, detail::textLength(*key));
        if (!dict.contains(name)) {
            if (refused.contains(name)) continue;
            if (!filter(name)) {
                refused.set(name, pv::Null());
                continue;
            }
        }
        dict.set(name, pv::U64(value->value));
    }
    return dict;
}

}  // namespace nandinfo
