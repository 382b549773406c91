/*
 * Checks that parsed profile values have the expected shape and turns each mismatch into a
 * BadInput status that says where and what. The checks return an empty status on success, while
 * checkDate and checkStatus also convert and return the value. Failures pass through failAt, which
 * writes the path out as text, so a check that succeeds never builds a pointer here. Callers test
 * the container first, then presence, then the type of a member, which gives the most exact
 * message.
 */
#include "platform/sim/profile_check.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "pv/json.hpp"

namespace sim {

// Only the base is copied here; the slash and the escaping are left to the token call. Escaping
// can lengthen the name, as "a/b" becomes "a~1b", so the reserve is an estimate and not a limit.
std::string pointerTo(std::string_view base, std::string_view member) {
    std::string out;
    out.reserve(base.size() + 1 + member.size());
    out.append(base);
    pv::appendJsonPointerToken(out, member);
    return out;
}

std::string pointerTo(std::string_view base, std::size_t index) {
    // A 64-bit index has at most 20 digits, so to_chars cannot run out of room and its error code
    // is not looked at.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string out;
    out.reserve(base.size() + 1 + static_cast<std::size_t>(end - digits));
    out.append(base);
    out += '/';
    out.append(digits, end);
    return out;
}

diag::Status failAt(const ProfilePath& path, std::string what) {
    std::string pointer = path.str();
    if (pointer.empty()) pointer.push_back('/');  // the document itself
    return diag::Status::described(diag::Reason::BadInput, std::move(pointer), std::move(what));
}

// Goes by the stored number type and not by the value: 3.0 held as a floating type is not an
// integer.
bool isInteger(const pv::Value& v) noexcept { return v.isNumber() && !pv::isFloatType(v.numberType()); }

std::string_view describeKind(const pv::Value& v) noexcept {
    // None stands for an absent member and has no case in the switch, so it is asked about first.
    if (v.isNone()) return "nothing";
    switch (v.kind()) {
        case pv::Kind::Null: return "null";
        case pv::Kind::Boolean: return "a boolean";
        case pv::Kind::Number: return isInteger(v) ? "an integer" : "a number";
        case pv::Kind::String: return "a string";
        case pv::Kind::Data: return "data";
        case pv::Kind::Date: return "a date";
        case pv::Kind::Array: return "an array";
        case pv::Kind::Dictionary: return "an object";
    }
    return "a value";
}

namespace {

diag::Status expected(const ProfilePath& path, std::string_view what, const pv::Value& v) {
    return failAt(path, "expected " + std::string(what) + ", found " + std::string(describeKind(v)));
}

}  // namespace

diag::Status checkObject(const pv::Value& v, const ProfilePath& path, std::initializer_list<std::string_view> allowed) {
    // The empty members span tells readObject to check the names only.
    return readObject(v, path, std::span<const std::string_view>(allowed.begin(), allowed.size()), {});
}

// Stops at the first unknown name, so members may be partly filled on failure. Slots of absent
// members are left as they came, so pass fresh ones. A non-empty members must be at least as long
// as allowed.
diag::Status readObject(const pv::Value& v, const ProfilePath& path, std::span<const std::string_view> allowed,
                        std::span<pv::Value> members) {
    if (!v.isDictionary()) return expected(path, "an object", v);
    for (const auto& [key, value] : v.entries()) {
        const std::string_view name = key.view();
        const auto found = std::find(allowed.begin(), allowed.end(), name);
        if (found == allowed.end()) return failAt(path / name, "unknown member \"" + key + "\"");
        // The position in allowed is the slot: with {"locationID", "celsius"}, the key "celsius"
        // fills members[1].
        if (!members.empty()) members[static_cast<std::size_t>(found - allowed.begin())] = value;
    }
    return {};
}

diag::Status checkPresent(const pv::Value& member, const ProfilePath& path, std::string_view name) {
    if (member) return {};
    return failAt(path, "missing member \"" + std::string(name) + "\"");
}

diag::Status checkRequired(const pv::Value& object, const ProfilePath& path, std::string_view member) {
    return checkPresent(object.get(member), path, member);
}

diag::Status checkString(const pv::Value& v, const ProfilePath& path) {
    if (v.isString()) return {};
    return expected(path, "a string", v);
}

diag::Status checkBool(const pv::Value& v, const ProfilePath& path) {
    if (v.isBool()) return {};
    return expected(path, "a boolean", v);
}

diag::Status checkInteger(const pv::Value& v, const ProfilePath& path) {
    if (isInteger(v)) return {};
    return expected(path, "an integer", v);
}

diag::Status checkNumber(const pv::Value& v, const ProfilePath& path) {
    if (v.isNumber()) return {};
    return expected(path, "a number", v);
}

diag::Status checkArray(const pv::Value& v, const ProfilePath& path) {
    if (v.isArray()) return {};
    return expected(path, "an array", v);
}

diag::Status checkDictionary(const pv::Value& v, const ProfilePath& path) {
    if (v.isDictionary()) return {};
    return expected(path, "an object", v);
}

// A typed date already holds its seconds; text has to be parsed. Text that does not parse is
// quoted in the error, while a value of another kind is only named by its kind.
diag::Result<double> checkDate(const pv::Value& v, const ProfilePath& path) {
    if (v.isDate()) return v.dateSeconds();
    if (v.isString()) {
        double seconds = 0;
        if (pv::parseIsoDate(v.str(), seconds)) return seconds;
        return failAt(path, "\"" + v.str() + "\" is not an ISO-8601 date (2026-12-20T12:00:00Z)");
    }
    return expected(path, "ISO-8601 date text", v);
}

diag::Result<std::int32_t> checkStatus(const pv::Value& v, const ProfilePath& path) {
    if (isInteger(v)) {
        // The range runs from INT32_MIN to UINT32_MAX so that a code may be written signed or
        // unsigned. Unsigned types are compared through asU64, which also holds values beyond the
        // signed 64-bit range.
        const bool fits = pv::isSignedType(v.numberType())
                              ? v.asI64() >= INT32_MIN && v.asI64() <= static_cast<std::int64_t>(UINT32_MAX)
                              : v.asU64() <= UINT32_MAX;
        if (!fits) return failAt(path, "status does not fit in 32 bits");
        // Both spellings end as the same bits: 3758097090 and -536870206 are each 0xe00002c2 and
        // return -536870206.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.asI64()));
    }
    if (!v.isString()) return expected(path, "a status (an integer or \"0x...\" text)", v);
    const std::string& text = v.str();
    std::uint64_t value = 0;
    // The prefix and one to eight digits make 3 to 10 characters, so the value below cannot exceed
    // 32 bits. A bare "0x" fails here.
    bool ok = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    for (std::size_t i = 2; ok && i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        ok = digit >= 0;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. A bad character adds 0 and ends the loop through
        // ok.
        value = value * 16 + static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
    }
    if (!ok) return failAt(path, "\"" + text + "\" is not a 32-bit status in hexadecimal (\"0xe00002c2\")");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace sim
