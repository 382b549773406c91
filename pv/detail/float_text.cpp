/*
 * Converts doubles and floats to text and reads the special forms back. Finite values go through
 * shortest, and jsonText only adds to its result. Infinities and NaNs go through nonFinite, which
 * parseSpecial reverses bit for bit. Each template is written once and the overloads at the end
 * fix the float type, together with an unsigned integer of the same width where bits are needed.
 */
#include "pv/detail/float_text.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pv::detail {

namespace {

template <typename F> std::string shortest(F v) {
    // Shortest form never needs more than a few dozen characters.
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

template <typename F> std::string jsonText(F v) {
    std::string s = shortest(v);
    // A bare digit string would read as an integer: "1" becomes "1.0" and "-0" becomes "-0.0",
    // while "1e+300" stays as it is.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

template <typename F, typename Bits> std::string nonFinite(F v) {
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    const Bits bits = std::bit_cast<Bits>(v);
    // Bits are compared because a NaN is unequal even to itself. A default NaN with its sign bit
    // set differs here and so is written with its pattern.
    if (bits == std::bit_cast<Bits>(std::numeric_limits<F>::quiet_NaN())) return "NaN";
    constexpr int digits = sizeof(Bits) * 2;
    std::string s = "NaN(0x";
    // Highest digit first and zeros kept, so a float always gives 8 digits and a double 16.
    for (int i = digits - 1; i >= 0; --i) s += "0123456789abcdef"[(bits >> (i * 4)) & 0xF];
    s += ')';
    return s;
}

template <typename F, typename Bits> bool parseSpecial(std::string_view text, F& v) {
    if (text == "Infinity") {
        v = std::numeric_limits<F>::infinity();
        return true;
    }
    if (text == "-Infinity") {
        v = -std::numeric_limits<F>::infinity();
        return true;
    }
    if (text == "NaN") {
        v = std::numeric_limits<F>::quiet_NaN();
        return true;
    }
    constexpr std::string_view prefix = "NaN(0x";
    constexpr std::size_t maxDigits = sizeof(Bits) * 2;
    if (!text.starts_with(prefix) || !text.ends_with(')')) return false;
    // The prefix has no ')', so text passing both tests has at least 7 characters and the length
    // cannot wrap: "NaN(0x7fc00001)" gives 15 - 6 - 1 = 8 digits.
    const std::string_view hex = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    if (hex.empty() || hex.size() > maxDigits) return false;
    Bits bits = 0;
    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    // from_chars stops quietly at the first non-digit, so the end pointer must be checked too, or
    // "12g" would pass as 0x12.
    if (r.ec != std::errc{} || r.ptr != hex.data() + hex.size()) return false;
    const F candidate = std::bit_cast<F>(bits);
    // Only a NaN pattern is accepted: anything else has a plain decimal form.
    if (!std::isnan(candidate)) return false;
    v = candidate;
    return true;
}

}  // namespace

std::string shortestText(double v) { return shortest(v); }
std::string shortestText(float v) { return shortest(v); }
std::string jsonFloatText(double v) { return jsonText(v); }
std::string jsonFloatText(float v) { return jsonText(v); }
std::string nonFiniteText(double v) { return nonFinite<double, std::uint64_t>(v); }
std::string nonFiniteText(float v) { return nonFinite<float, std::uint32_t>(v); }
bool parseNonFinite(std::string_view text, double& v) { return parseSpecial<double, std::uint64_t>(text, v); }
bool parseNonFinite(std::string_view text, float& v) { return parseSpecial<float, std::uint32_t>(text, v); }

}  // namespace pv::detail
