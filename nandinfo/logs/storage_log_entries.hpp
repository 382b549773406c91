// The entries of the storage text log: one per figure, by the figure's kind.
//
//   single-precision number      "%@:%.2f"   UserWamp:1.50
//   double-precision number      "%@:%.2lf"  UserWamp:1.50
//   any other number or boolean  "%@:%@"     Count:12
//   array holding a number       "%@:%@"     ValidityList[2]:3,4 (every element's text, joined by ",")
//   anything else                no entry
#pragma once

#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

// The entry of one figure, or "" when its value gives none.
std::string NLWEntryForValue(std::string_view key, const pv::Value& value);

// The entries of every figure that gives one, in the dictionary's order,
// joined by ";"; "" for a dictionary without such figures or for a value that
// is not a dictionary.
std::string NLWEntriesText(const pv::Value& figures);

}  // namespace nandinfo
