// The strict UTF-8 decoder that values, the JSON codec, the registry and the
// 8-bit Western encoding share.
#include "pv/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Each byte that can't be part of a valid sequence gives one kInvalidUtf8, so a cut three-byte
// sequence with two bytes left gives two.
TEST(Utf8, DecodesStrictlyOneInvalidByteAtATime) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<char32_t> codePoints;
    };
    const char32_t bad = pv::kInvalidUtf8;
    const Case cases[] = {
        {"ascii", "ab", {'a', 'b'}},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
        {"truncated at the end", "a\xE2\x82", {'a', bad, bad}},
        {"continuation missing", "\xC3(", {bad, '('}},
        {"overlong", "\xC0\xAF", {bad, bad}},
        {"surrogate", "\xED\xA0\x80", {bad, bad, bad}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
        {"lone continuation", "\x80", {bad}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // The loop has no step of its own: decodeUtf8 moves pos forward, and must do so on invalid
        // bytes too, or the loop would not end.
        for (std::size_t pos = 0; pos < c.text.size();) got.push_back(pv::decodeUtf8(c.text, pos));
        EXPECT_EQ(got, c.codePoints) << c.label;
        const bool valid = std::find(c.codePoints.begin(), c.codePoints.end(), bad) == c.codePoints.end();
        EXPECT_EQ(pv::isValidUtf8(c.text), valid) << c.label;

        std::string encoded;
        // Only valid text can make the round trip, because kInvalidUtf8 doesn't say which byte it
        // replaced.
        if (valid) {
            for (const char32_t cp : c.codePoints) pv::appendUtf8(encoded, cp);
            EXPECT_EQ(encoded, c.text) << c.label;
        }
    }
    EXPECT_TRUE(pv::isValidUtf8(""));
}

}  // namespace
