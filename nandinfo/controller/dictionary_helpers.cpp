#include "nandinfo/controller/dictionary_helpers.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/log_format.hpp"

namespace nandinfo {
namespace {

// None when the code is not one of the three known ones or there is no memory
// to read from.
pv::Value numberFromMemory(const void* value, NumberTypeCode type) {
    if (value == nullptr) return {};
    switch (type) {
        case kNumberCodeInt32: return pv::NumberFromBytes(pv::NumberType::i32, value, sizeof(std::int32_t));
        case kNumberCodeInt64: return pv::NumberFromBytes(pv::NumberType::i64, value, sizeof(std::int64_t));
        case kNumberCodeFloat64: return pv::NumberFromBytes(pv::NumberType::f64, value, sizeof(double));
    }
    return {};
}

pv::Value createNumber(const void* value, NumberTypeCode type) {
    pv::Value number = numberFromMemory(value, type);
    if (!number)
        platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault,
                         "Failed to create PVNumber from value: %p", value);
    return number;
}

}  // namespace

pv::Value GetNumberFromDictionarySafe(const pv::Value& dictionary, std::string_view key) {
    if (pv::Value v = dictionary.get(key)) return v;
    return pv::I32(0);
}

pv::Value GetStringFromDictionarySafe(const pv::Value& dictionary, std::string_view key) {
    if (pv::Value v = dictionary.get(key)) return v;
    return pv::String("empty");
}

// These take the caller's handle as it is given; the container it refers to
// is the caller's to change, so a handle of our own does the change.
void setNumberValueForType(const pv::Value& dictionary, std::string_view key, const void* value, NumberTypeCode type) {
    if (pv::Value number = createNumber(value, type)) pv::Value(dictionary).set(key, std::move(number));
}

void appendNumberValueForType(const pv::Value& array, const void* value, NumberTypeCode type) {
    if (pv::Value number = createNumber(value, type)) pv::Value(array).append(std::move(number));
}

void CopyDictionary(std::string_view key, const pv::Value& value, const pv::Value& context) {
    pv::Value(context).set(key, value);
}

void applyToEveryEntry(const pv::Value& dictionary, DictionaryApplier applier, const pv::Value& context) {
    if (applier == nullptr) return;
    // A copy, not a view: the applier may change the dictionary it walks.
    const std::span<const pv::Entry> view = dictionary.entries();
    const std::vector<pv::Entry> entries(view.begin(), view.end());
    for (const auto& [key, value] : entries) applier(key, value, context);
}

}  // namespace nandinfo
