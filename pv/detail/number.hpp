// A number as stored inside a value: its declared type plus the raw bits of
// that type, so every type keeps its exact value and reading it as another
// type is a well-defined conversion.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "pv/value.hpp"

namespace pv::detail {

// Float to integer the way C truncates, except that NaN and values outside the
// target range (undefined in C) give 0 and the nearest limit.
template <typename To, typename From> To convertFloat(From x) noexcept {
    if constexpr (std::is_floating_point_v<To>) {
        if constexpr (sizeof(To) < sizeof(From)) {
            // A finite double beyond float's range rounds to infinity, as IEEE
            // narrowing does; the cast itself would be undefined.
            constexpr From overflow = 0x1.ffffffp127;  // FLT_MAX plus half an ulp
            if (std::isfinite(x) && std::fabs(x) >= overflow) {
                return std::signbit(x) ? -std::numeric_limits<To>::infinity() : std::numeric_limits<To>::infinity();
            }
        }
        return static_cast<To>(x);
    } else {
        if (std::isnan(x)) return 0;
        const From t = std::trunc(x);
        constexpr From low = static_cast<From>(std::numeric_limits<To>::lowest());
        constexpr From high = static_cast<From>(std::numeric_limits<To>::max());
        if (t < low) return std::numeric_limits<To>::lowest();
        if (t >= high) return std::numeric_limits<To>::max();
        return static_cast<To>(t);
    }
}

template <typename To, typename From> To convertInteger(From x) noexcept {
    // Integer narrowing keeps the low bits (modular in C++20).
    return static_cast<To>(x);
}

struct Number {
    NumberType type = NumberType::i32;
    std::uint64_t bits = 0;  // sign-extended integer, unsigned integer, or IEEE bits

    static Number ofSigned(NumberType t, std::int64_t v) noexcept { return {t, static_cast<std::uint64_t>(v)}; }
    static Number ofUnsigned(NumberType t, std::uint64_t v) noexcept { return {t, v}; }
    static Number ofF32(float v) noexcept { return {NumberType::f32, std::bit_cast<std::uint32_t>(v)}; }
    static Number ofF64(double v) noexcept { return {NumberType::f64, std::bit_cast<std::uint64_t>(v)}; }

    float f32() const noexcept { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }
    double f64() const noexcept { return std::bit_cast<double>(bits); }
    std::int64_t i64() const noexcept { return static_cast<std::int64_t>(bits); }
    std::uint64_t u64() const noexcept { return bits; }

    template <typename T> T as() const noexcept {
        switch (type) {
            case NumberType::f32: return convertFloat<T>(f32());
            case NumberType::f64: return convertFloat<T>(f64());
            case NumberType::i8:
            case NumberType::i16:
            case NumberType::i32:
            case NumberType::i64: return convertInteger<T>(i64());
            default: return convertInteger<T>(u64());
        }
    }

    friend bool operator==(const Number&, const Number&) = default;
};

// Builds a number of type t from any arithmetic value, converting as C does.
template <typename From> Number numberOfType(NumberType t, From v) noexcept {
    auto conv = [&]<typename To>() -> To {
        if constexpr (std::is_floating_point_v<From>)
            return convertFloat<To>(v);
        else
            return convertInteger<To>(v);
    };
    switch (t) {
        case NumberType::i8: return Number::ofSigned(t, conv.template operator()<std::int8_t>());
        case NumberType::i16: return Number::ofSigned(t, conv.template operator()<std::int16_t>());
        case NumberType::i32: return Number::ofSigned(t, conv.template operator()<std::int32_t>());
        case NumberType::i64: return Number::ofSigned(t, conv.template operator()<std::int64_t>());
        case NumberType::u8: return Number::ofUnsigned(t, conv.template operator()<std::uint8_t>());
        case NumberType::u16: return Number::ofUnsigned(t, conv.template operator()<std::uint16_t>());
        case NumberType::u32: return Number::ofUnsigned(t, conv.template operator()<std::uint32_t>());
        case NumberType::u64: return Number::ofUnsigned(t, conv.template operator()<std::uint64_t>());
        case NumberType::f32: return Number::ofF32(conv.template operator()<float>());
        case NumberType::f64: return Number::ofF64(conv.template operator()<double>());
    }
    return Number::ofSigned(NumberType::i32, 0);
}

}  // namespace pv::detail
