/*
 * Turns a setting's value into raw bytes and copies them to the caller, whole or not at all.
 * readByName fetches the value, settingBytes encodes it by type, and the size check comes before
 * the copy, so a failure leaves both the buffer and length untouched.
 */
#include "platform/sim/sim_kernel_settings.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sim {
namespace {

// Copies the object as it lies in memory, so the byte order is the host's: a u32 of 1 gives 01 00
// 00 00 on a little-endian machine.
template <typename T> void put(std::vector<std::uint8_t>& out, T v) {
    out.resize(sizeof v);
    std::memcpy(out.data(), &v, sizeof v);
}

// The bytes the kernel hands out for a value; false for a value no setting has.
bool settingBytes(const pv::Value& value, std::vector<std::uint8_t>& out) {
    if (value.isString()) {
        const std::string& text = value.str();
        out.assign(text.begin(), text.end());
        // The zero byte counts towards the length: the text "abc" needs a buffer of 4 bytes and
        // sets length to 4.
        out.push_back(0);
        return true;
    }
    if (value.isData()) {
        const auto bytes = value.bytes();
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (value.isNumber()) {
        switch (value.numberType()) {
            case pv::NumberType::i8: put(out, value.asI8()); break;
            case pv::NumberType::i16: put(out, value.asI16()); break;
            case pv::NumberType::i32: put(out, value.asI32()); break;
            case pv::NumberType::i64: put(out, value.asI64()); break;
            case pv::NumberType::u8: put(out, value.asU8()); break;
            case pv::NumberType::u16: put(out, value.asU16()); break;
            case pv::NumberType::u32: put(out, value.asU32()); break;
            case pv::NumberType::u64: put(out, value.asU64()); break;
            case pv::NumberType::f32: put(out, value.asF32()); break;
            case pv::NumberType::f64: put(out, value.asF64()); break;
        }
        return true;
    }
    return false;
}

}  // namespace

bool SimKernelSettings::readByName(std::string_view name, std::span<std::uint8_t> buffer, std::size_t& length) {
    if (faults_.shouldFail("kernel.readByName")) return false;
    const pv::Value value = setting_ ? setting_(name) : pv::Value();
    std::vector<std::uint8_t> bytes;
    // An exact fit is accepted, and empty data succeeds with length 0.
    if (!settingBytes(value, bytes) || bytes.size() > buffer.size()) return false;
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    length = bytes.size();
    return true;
}

}  // namespace sim
