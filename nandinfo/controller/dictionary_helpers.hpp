// Small helpers that the library's dictionary builders share: lookups with a
// fallback value, numbers created from raw memory of a given numeric type, and
// an entry-merging callback.
#pragma once

#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// The platform's numeric type codes; the pointer handed with one must
// designate a value of that width.
enum NumberTypeCode : int {
    kNumberCodeInt32 = 3,
    kNumberCodeInt64 = 4,
    kNumberCodeFloat64 = 13,
};

// The value stored under the key, whatever its kind, or the signed 32-bit
// number 0 when the key is absent.
pv::Value GetNumberFromDictionarySafe(const pv::Value& dictionary, std::string_view key);

// The value stored under the key, whatever its kind, or the string "empty"
// when the key is absent.
pv::Value GetStringFromDictionarySafe(const pv::Value& dictionary, std::string_view key);

// Stores a number of the given type, read from `value`, under the key
// (replacing an earlier value). Nothing is stored, and a system log line is
// written, when the number cannot be created.
void setNumberValueForType(const pv::Value& dictionary, std::string_view key, const void* value, NumberTypeCode type);

// The same, appending the number to the end of an array.
void appendNumberValueForType(const pv::Value& array, const void* value, NumberTypeCode type);

// Per-entry callback of applyToEveryEntry: stores the value under the key in
// the dictionary passed as context (replacing an existing key).
void CopyDictionary(std::string_view key, const pv::Value& value, const pv::Value& context);

using DictionaryApplier = void (*)(std::string_view key, const pv::Value& value, const pv::Value& context);

// Calls `applier` for every entry of `dictionary`, in order. The entries are
// taken first, so the callback may change any dictionary, this one included.
void applyToEveryEntry(const pv::Value& dictionary, DictionaryApplier applier, const pv::Value& context);

}  // namespace nandinfo
