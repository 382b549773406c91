// Shape checks shared by the profile loader and the driver kinds. Every check
// that fails returns a BadInput status at the JSON Pointer of what is wrong
// (its message is one line, "POINTER: what is wrong"); the loader puts the
// profile's name in front.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/sim/profile_path.hpp"
#include "pv/value.hpp"

namespace sim {

// JSON Pointer of a member or element below `base` ("~" and "/" escaped),
// written out at once (ProfilePath's steps write it only for an error).
std::string pointerTo(std::string_view base, std::string_view member);
std::string pointerTo(std::string_view base, std::size_t index);

// A BadInput status at `path` ("/" for the document itself) saying `what`.
diag::Status failAt(const ProfilePath& path, std::string what);

bool isInteger(const pv::Value& v) noexcept;
// "a string", "an object", "an integer", ... for messages.
std::string_view describeKind(const pv::Value& v) noexcept;

// An object whose every member is one of `allowed`.
diag::Status checkObject(const pv::Value& v, const ProfilePath& path, std::initializer_list<std::string_view> allowed);
// checkObject that also hands back each allowed member's value, found in the
// same one pass over the object: members[i] is the value of allowed[i], none
// when the object does not have it (no values when `members` is empty).
template <std::size_t N> struct ObjectMembers {
    pv::Value members[N];
    const pv::Value& operator[](std::size_t i) const noexcept { return members[i]; }
};
diag::Status readObject(const pv::Value& v, const ProfilePath& path, std::span<const std::string_view> allowed,
                        std::span<pv::Value> members);
template <std::size_t N> diag::Status readObject(const pv::Value& v, const ProfilePath& path,
                                                 const std::string_view (&allowed)[N], ObjectMembers<N>& out) {
    return readObject(v, path, std::span<const std::string_view>(allowed), std::span<pv::Value>(out.members));
}
// A member that must be there (error at `path`, naming it).
diag::Status checkRequired(const pv::Value& object, const ProfilePath& path, std::string_view member);
// The same for a member already looked up.
diag::Status checkPresent(const pv::Value& member, const ProfilePath& path, std::string_view name);

diag::Status checkString(const pv::Value& v, const ProfilePath& path);
diag::Status checkBool(const pv::Value& v, const ProfilePath& path);
diag::Status checkInteger(const pv::Value& v, const ProfilePath& path);
diag::Status checkNumber(const pv::Value& v, const ProfilePath& path);
diag::Status checkArray(const pv::Value& v, const ProfilePath& path);
diag::Status checkDictionary(const pv::Value& v, const ProfilePath& path);
// ISO-8601 UTC text or a typed date; the seconds since 1970 come back.
diag::Result<double> checkDate(const pv::Value& v, const ProfilePath& path);
// A status: an integer or "0x..." text, taken as the 32-bit code it spells.
diag::Result<std::int32_t> checkStatus(const pv::Value& v, const ProfilePath& path);

}  // namespace sim
