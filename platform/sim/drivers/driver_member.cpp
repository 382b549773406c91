#include "platform/sim/drivers/driver_member.hpp"

#include "platform/sim/profile_check.hpp"

namespace sim {

bool readU64(const pv::Value& v, std::string_view path, std::uint64_t& out, std::string& error) {
    if (!checkInteger(v, path, error)) return false;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0)
        return failAt(error, path, "expected a non-negative integer");
    out = v.asU64();
    return true;
}

bool readU32(const pv::Value& v, std::string_view path, std::uint32_t& out, std::string& error) {
    std::uint64_t wide = 0;
    if (!readU64(v, path, wide, error)) return false;
    if (wide > UINT32_MAX) return failAt(error, path, "does not fit in 32 bits");
    out = static_cast<std::uint32_t>(wide);
    return true;
}

bool readOptionalU32(const pv::Value& object, std::string_view path, std::string_view member,
                     std::optional<std::uint32_t>& out, std::string& error) {
    if (!object.contains(member)) return true;
    std::uint32_t value = 0;
    if (!readU32(object.get(member), pointerTo(path, member), value, error)) return false;
    out = value;
    return true;
}

bool readDecimalCode(std::string_view text, std::string_view path, std::uint32_t& out, std::string& error) {
    std::uint64_t value = 0;
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!ok || value > UINT32_MAX) {
        return failAt(error, path, "\"" + std::string(text) + "\" is not a command code (decimal digits, as \"13\")");
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool readFourCharCode(std::string_view text, std::string_view path, std::uint32_t& out, std::string& error) {
    if (text.size() != 4) {
        return failAt(error, path, "\"" + std::string(text) + "\" is not a four-character code (as \"dBIC\")");
    }
    out = 0;
    for (char c : text) out = out << 8 | static_cast<unsigned char>(c);
    return true;
}

bool readFaultStatus(const pv::Value& v, std::string_view path, std::int32_t& out, std::string& error) {
    if (!checkStatus(v, path, out, error)) return false;
    if (out == 0) return failAt(error, path, "a fault's status must not be 0 (0 is success)");
    return true;
}

}  // namespace sim
