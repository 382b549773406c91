// Shapes that an entry point's result must have whatever platform call fails.
// Each check gives "" when the value is sound, else what is wrong, ending in "; ".
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace sweep {

// A dictionary; `what` names the value in the message.
std::string isDictionary(const pv::Value& v, std::string_view what = "the result");
// Every key of the dictionary is accepted by `allowed`.
std::string keysWithin(const pv::Value& dict, const std::function<bool(std::string_view)>& allowed,
                       std::string_view what = "the result");
std::string keysWithin(const pv::Value& dict, std::initializer_list<std::string_view> allowed,
                       std::string_view what = "the result");
// The dictionary holds a non-empty string under `key`.
std::string hasString(const pv::Value& dict, std::string_view key);
// The dictionary holds exactly `expected` under `key`.
std::string hasValue(const pv::Value& dict, std::string_view key, const pv::Value& expected);

// The health and whitelisted queries: without faults "ESR_APIErrorMessage" is
// "NA"; a faulted result that is not the one without faults says why there.
std::string reportedWhenChanged(const pv::Value& result, bool faulted, bool changed);

// The legacy NAND info dictionary: the error dictionary, or every key of the
// run without faults (the purgeable-space entries may be missing).
std::string isLegacyInfo(const pv::Value& result, const pv::Value& baseline);

}  // namespace sweep
