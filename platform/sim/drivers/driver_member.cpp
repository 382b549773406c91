/*
 * Turns profile values and code texts into fixed-width integers, or fails with a message at the
 * value's path. The number readers build on each other: readOptionalU32 calls readU32, which calls
 * readU64, so type, sign and range are checked in that order.
 */
#include "platform/sim/drivers/driver_member.hpp"

#include "platform/sim/profile_check.hpp"

namespace sim {

diag::Result<std::uint64_t> readU64(const pv::Value& v, const ProfilePath& path) {
    if (diag::Status check = checkInteger(v, path); !check) return check;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) return failAt(path, "expected a non-negative integer");
    return v.asU64();
}

diag::Result<std::uint32_t> readU32(const pv::Value& v, const ProfilePath& path) {
    const diag::Result<std::uint64_t> wide = readU64(v, path);
    if (!wide) return wide.status();
    // 4294967295 passes and 4294967296 fails; without this test the cast would turn the latter
    // into 0.
    if (*wide > UINT32_MAX) return failAt(path, "does not fit in 32 bits");
    return static_cast<std::uint32_t>(*wide);
}

diag::Result<std::optional<std::uint32_t>> readOptionalU32(const pv::Value& object, const ProfilePath& path,
                                                           std::string_view member) {
    // Only an absent member gives an empty optional; one that is present but malformed is an
    // error.
    if (!object.contains(member)) return std::optional<std::uint32_t>();
    const diag::Result<std::uint32_t> value = readU32(object.get(member), path / member);
    if (!value) return value.status();
    return std::optional<std::uint32_t>(*value);
}

diag::Result<std::uint32_t> readDecimalCode(std::string_view text, const ProfilePath& path) {
    std::uint64_t value = 0;
    // UINT32_MAX has ten digits, so longer text is refused. Ten digits reach at most 9999999999,
    // which cannot overflow the 64-bit sum before the range test below.
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!ok || value > UINT32_MAX) {
        return failAt(path, "\"" + std::string(text) + "\" is not a command code (decimal digits, as \"13\")");
    }
    return static_cast<std::uint32_t>(value);
}

diag::Result<std::uint32_t> readFourCharCode(std::string_view text, const ProfilePath& path) {
    if (text.size() != 4) {
        return failAt(path, "\"" + std::string(text) + "\" is not a four-character code (as \"dBIC\")");
    }
    std::uint32_t code = 0;
    // "dBIC" becomes 0x64424943. The cast to unsigned char keeps a byte above 0x7F from being
    // sign-extended over the bytes already gathered.
    for (char c : text) code = code << 8 | static_cast<unsigned char>(c);
    return code;
}

diag::Result<std::int32_t> readFaultStatus(const pv::Value& v, const ProfilePath& path) {
    const diag::Result<std::int32_t> status = checkStatus(v, path);
    if (!status) return status;
    if (*status == 0) return failAt(path, "a fault's status must not be 0 (0 is success)");
    return status;
}

}  // namespace sim
