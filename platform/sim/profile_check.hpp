// Shape checks shared by the profile loader and the driver kinds. Every check
// that fails sets `error` to one line, "POINTER: what is wrong", and returns
// false; the loader puts the profile's name in front.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace sim {

// JSON Pointer of a member or element below `base` ("~" and "/" escaped).
std::string pointerTo(std::string_view base, std::string_view member);
std::string pointerTo(std::string_view base, std::size_t index);

bool failAt(std::string& error, std::string_view path, std::string_view what);

bool isInteger(const pv::Value& v) noexcept;
// "a string", "an object", "an integer", ... for messages.
std::string_view describeKind(const pv::Value& v) noexcept;

// An object whose every member is one of `allowed`.
bool checkObject(const pv::Value& v, std::string_view path, std::initializer_list<std::string_view> allowed,
                 std::string& error);
// A member that must be there (error at `path`, naming it).
bool checkRequired(const pv::Value& object, std::string_view path, std::string_view member, std::string& error);

bool checkString(const pv::Value& v, std::string_view path, std::string& error);
bool checkBool(const pv::Value& v, std::string_view path, std::string& error);
bool checkInteger(const pv::Value& v, std::string_view path, std::string& error);
bool checkNumber(const pv::Value& v, std::string_view path, std::string& error);
bool checkArray(const pv::Value& v, std::string_view path, std::string& error);
bool checkDictionary(const pv::Value& v, std::string_view path, std::string& error);
// ISO-8601 UTC text or a typed date; the seconds since 1970 come back.
bool checkDate(const pv::Value& v, std::string_view path, double& seconds, std::string& error);
// A status: an integer or "0x..." text, taken as the 32-bit code it spells.
bool checkStatus(const pv::Value& v, std::string_view path, std::int32_t& status, std::string& error);

}  // namespace sim
