// Text of floating-point numbers: the shortest decimal that reads back as the
// same value, and the names of the values that have no decimal form.
#pragma once

#include <string>
#include <string_view>

namespace pv::detail {

// Shortest round-trip text ("0.1", "1e+300", "-0", "inf", "nan").
std::string shortestText(double v);
std::string shortestText(float v);
// As above, but always with a '.' or an exponent so a JSON reader takes it
// for floating point ("1.0", "-0.0"). Finite values only.
std::string jsonFloatText(double v);
std::string jsonFloatText(float v);
// "Infinity", "-Infinity", "NaN", or "NaN(0x...)" with the bit pattern when the
// NaN is not the default quiet NaN. Non-finite values only.
std::string nonFiniteText(double v);
std::string nonFiniteText(float v);
// Inverse of nonFiniteText; false when text is none of those forms.
bool parseNonFinite(std::string_view text, double& v);
bool parseNonFinite(std::string_view text, float& v);

}  // namespace pv::detail
