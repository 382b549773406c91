// Shapes that an entry point's result must have whatever platform call fails.
// Each check gives what is wrong with the value (none when it is sound).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pv/value.hpp"
#include "reliability/problems.hpp"

namespace sweep {

// A dictionary; `what` names the value in the message.
Problems isDictionary(const pv::Value& v, std::string_view what = "the result");
// Every key of the dictionary is accepted by `allowed`.
Problems keysWithin(const pv::Value& dict, const std::function<bool(std::string_view)>& allowed,
                    std::string_view what = "the result");
Problems keysWithin(const pv::Value& dict, std::initializer_list<std::string_view> allowed,
                    std::string_view what = "the result");
// The dictionary holds a non-empty string under `key`.
Problems hasString(const pv::Value& dict, std::string_view key);
// The dictionary holds exactly `expected` under `key`.
Problems hasValue(const pv::Value& dict, std::string_view key, const pv::Value& expected);

// The health and whitelisted queries: without faults "ESR_APIErrorMessage" is
// "NA"; a faulted result that is not the one without faults says why there.
Problems reportedWhenChanged(const pv::Value& result, bool faulted, bool changed);

// The legacy NAND info dictionary: the error dictionary, or every key of the
// run without faults (the purgeable-space entries may be missing).
Problems isLegacyInfo(const pv::Value& result, const pv::Value& baseline);

}  // namespace sweep
