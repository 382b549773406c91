// Helpers for filling an AttributeDictionary. Storing none into a dictionary
// removes the key; reporters want the key kept with the null value when a
// value was not obtained, so they pass each value through a value-or-null
// function first. None of them copies, converts or checks the value.
#pragma once

#include "pv/value.hpp"

namespace diag {

// The same object when present (same handle), else pv::Null().
pv::Value stringOrNull(const pv::Value& value);
// The same function: the name records what the caller expects to pass.
inline constexpr auto& numberOrNull = stringOrNull;
inline constexpr auto& dictionaryOrNull = stringOrNull;

// An f64 number holding `value`, or pv::Null() when it is NaN.
pv::Value numberOrNullForDouble(double value);

// Removes every entry of the dictionary whose value is the null value.
void removeNullFromDictionary(const pv::Value& dictionary);

// A plausible serial number: a string longer than 3 UTF-16 code units.
bool isValidSerialNumber(const pv::Value& value);

}  // namespace diag
