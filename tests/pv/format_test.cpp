#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pv/format.hpp"

namespace {

// Both texts are std::string because some results contain a NUL byte, where a comparison of C
// strings would stop early.
struct FormatCase {
    const char* what;
    std::string got;
    std::string expected;
};

TEST(Format, Conversions) {
    // Typed null pointers make the arguments arrive as const char* and char*; a bare nullptr would
    // have a type of its own.
    const char* nullText = nullptr;
    char* nullMutable = nullptr;
    const std::string owned = "owned";
    const pv::Value dict = pv::Dictionary({{"a", pv::I32(1)}});
    // Narrowing keeps low bits: 300 is 0x12C, so hh leaves 0x2C, which is 44, and 70000 is
    // 0x11170, so h leaves 0x1170, which is 4464. Expected texts with a NUL byte need an explicit
    // length, such as the 35 characters for missing arguments. The capped width shows as 4095
    // spaces plus one digit, 4096 characters in total.
    const FormatCase cases[] = {
        {"plain text", pv::format("no directives"), "no directives"},
        {"signed", pv::format("%d %i", -1, 42), "-1 42"},
        {"int -1 as hex", pv::format("%x", -1), "ffffffff"},
        {"long long -1 as hex", pv::format("%llx", -1LL), "ffffffffffffffff"},
        {"%llx of an int widens its sign", pv::format("%llx", -1), "ffffffffffffffff"},
        {"hh keeps the low byte", pv::format("%hhu %hhd", 300, 255), "44 -1"},
        {"h keeps the low half", pv::format("%hd %hu", 70000, -1), "4464 65535"},
        {"unsigned of a negative int", pv::format("%u", -1), "4294967295"},
        {"%d keeps the low 32 bits", pv::format("%d", 0x100000005LL), "5"},
        {"64-bit modifiers",
         pv::format("%lu %lld %qd %jd %zu %td", UINT64_MAX, INT64_MIN, -2LL, -3LL, std::size_t{4}, std::ptrdiff_t{-5}),
         "18446744073709551615 -9223372036854775808 -2 -3 4 -5"},
        {"octal and upper hex", pv::format("%o %X %#x %#o", 8, 255, 255, 8), "10 FF 0xff 010"},
        {"width and flags", pv::format("[%5d|%-5d|%05d|%+d|% d|%.3d]", 42, 42, 42, 5, 5, 7),
         "[   42|42   |00042|+5| 5|007]"},
        {"star width and precision", pv::format("[%*d|%-*d|%.*s|%*d]", 4, 1, 3, 2, 2, "abc", -3, 9),
         "[   1|2  |ab|9  ]"},
        {"char", pv::format("%c%c|%3c|%-3c|", 'o', 'k', 'x', 'y'), "ok|  x|y  |"},
        {"wide char", pv::format("%lc", 0x20AC), "\xE2\x82\xAC"},
        {"strings", pv::format("%s %s %s", "lit", std::string_view("view"), owned), "lit view owned"},
        {"string precision and width", pv::format("[%.2s|%5s|%-5s]", "abc", "ab", "ab"), "[ab|   ab|ab   ]"},
        {"string with a NUL byte", pv::format("%s!", std::string_view("a\0b", 3)), std::string("a\0b!", 4)},
        {"null C strings", pv::format("%s %@ %s", nullText, nullText, nullMutable), "(null) (null) (null)"},
        {"object description", pv::format("%@ %@ %@", dict, pv::String("text"), pv::U64(7)), R"({"a":1} text 7)"},
        {"%@ of a string argument", pv::format("<%@>", "plain"), "<plain>"},
        {"%s of a value", pv::format("%s", pv::F64(0.5)), "0.5"},
        {"%@ of none", pv::format("%@", pv::Value()), "(null)"},
        {"pointer", pv::format("%p %p", reinterpret_cast<const void*>(0x1234), static_cast<const void*>(nullptr)),
         "0x1234 (nil)"},
        {"pointer width", pv::format("[%8p]", static_cast<const void*>(nullptr)), "[   (nil)]"},
        {"floating point", pv::format("%f %.2f %.2lf %e %g %g %G", 3.14159, 1.5, 2.25, 12345.678, 0.0001, 1e-5, 1e-20),
         "3.141590 1.50 2.25 1.234568e+04 0.0001 1e-05 1E-20"},
        {"hex float", pv::format("%a %.1a", 1.0, 1.5), "0x1p+0 0x1.8p+0"},
        {"float arguments", pv::format("%.1f %.1f", 2.5f, 3.25L), "2.5 3.2"},
        {"number values", pv::format("%d %u %.1f %x", pv::I32(-7), pv::I8(-1), pv::U8(3), pv::F64(255.9)),
         "-7 4294967295 3.0 ff"},
        {"integer to %f converts", pv::format("%.1f", 2), "2.0"},
        {"double to %d truncates", pv::format("%d %d", 3.9, -1e300), "3 -2147483648"},
        {"bool", pv::format("%d %d", true, false), "1 0"},
        {"percent", pv::format("100%% %d%%", 5), "100% 5%"},
        {"lone percent at the end", pv::format("100%"), "100%"},
        {"cut-off directive", pv::format("value %-5", 1), "value %-5"},
        {"%n is never honoured", pv::format("%n%d", 5), "%n5"},
        {"unknown conversion", pv::format("%k %d", 5), "%k 5"},
        {"missing arguments", pv::format("%d %s %@ %f %p %x %c|", 1),
         std::string("1 (null) (null) 0.000000 (nil) 0 \0|", 35)},
        {"mismatched arguments", pv::format("%d %s %f %p", "x", 5, "y", 5), "0 (null) 0.000000 (nil)"},
        {"boolean value is not a number", pv::format("%d", pv::Bool(true)), "0"},
        {"long output", pv::format("%300d|", 1), std::string(299, ' ') + "1|"},
        {"huge width is capped", pv::format("%999999999d", 1), std::string(4095, ' ') + "1"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Format, FormatArgsNeverReadsPastTheList) {
    // The second element really exists in memory, so a formatter that ignored the span's length
    // would print x instead of failing unnoticed.
    const pv::FormatArg args[] = {pv::FormatArg{std::int64_t{1}}, pv::FormatArg{std::string_view("x")}};
    // The span covers one element: the first %d takes the 1, and the three directives after it
    // find nothing and fall back to (null), 0 and (null).
    EXPECT_EQ(pv::formatArgs("%d %s %d %s", std::span<const pv::FormatArg>(args, 1)), "1 (null) 0 (null)");
    EXPECT_EQ(pv::formatArgs("%d %s", args), "1 x");
}

}  // namespace
