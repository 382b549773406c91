#include "nandinfo/parsers/parser_context.hpp"

#include <cstring>
#include <span>
#include <string_view>

#include "nandinfo/parsers/context_list.hpp"
#include "nandinfo/parsers/distinct_keys.hpp"

namespace nandinfo {

namespace {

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
    pv::Value dict = pv::Dictionary();
    if (cxt == nullptr) return dict;
    detail::DistinctKeys keys;
    const ContextNode* key = cxt->keyHead;
    const ContextNode* value = cxt->valueHead;
    for (; key != nullptr && value != nullptr; key = key->next, value = value->next)
        keys.add(std::string_view(key->text, strnlen(key->text, sizeof(key->text))), value->value);
    // The filter answers by key alone, so asking it once per distinct key
    // keeps exactly the pairs that asking per pair would keep.
    dict.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view name = keys.key(i);
        if (filter && !filter(name)) continue;
        dict.set(name, pv::U64(keys.value(i)));
    }
    return dict;
}

}  // namespace nandinfo
