/*
 * Gives each number type its short name, its size in bytes and whether it is a float or signed;
 * NumberFromBytes checks lengths with the size, and describe() picks its integer printing by the
 * sign.
 */
#include "pv/value.hpp"

namespace pv {

std::string_view numberTypeName(NumberType t) noexcept {
    switch (t) {
        case NumberType::i8: return "i8";
        case NumberType::i16: return "i16";
        case NumberType::i32: return "i32";
        case NumberType::i64: return "i64";
        case NumberType::u8: return "u8";
        case NumberType::u16: return "u16";
        case NumberType::u32: return "u32";
        case NumberType::u64: return "u64";
        case NumberType::f32: return "f32";
        case NumberType::f64: return "f64";
    }
    // Reached when no case matches; the name agrees with the size of 4 that numberTypeSize falls
    // back to.
    return "i32";
}

std::size_t numberTypeSize(NumberType t) noexcept {
    switch (t) {
        case NumberType::i8:
        case NumberType::u8: return 1;
        case NumberType::i16:
        case NumberType::u16: return 2;
        case NumberType::i32:
        case NumberType::u32:
        case NumberType::f32: return 4;
        case NumberType::i64:
        case NumberType::u64:
        case NumberType::f64: return 8;
    }
    return 4;
}

bool isFloatType(NumberType t) noexcept { return t == NumberType::f32 || t == NumberType::f64; }

// Floats count as signed, so describe() handles f32 and f64 before it asks this.
bool isSignedType(NumberType t) noexcept {
    return t == NumberType::i8 || t == NumberType::i16 || t == NumberType::i32 || t == NumberType::i64 ||
           isFloatType(t);
}

}  // namespace pv
