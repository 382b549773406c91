/*
 * Checks Base64 in both directions against known pairs, then that the decoder is strict: padding,
 * alphabet and length have to be exact, and a refused text leaves the output empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/json.hpp"

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, StandardVectors) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xFB\xFF", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(pv::base64Encode(bytesOf(c.plain)), c.encoded);
        // Starts with a stale byte, which decoding has to replace, not append to.
        std::vector<std::uint8_t> out{9};
        EXPECT_TRUE(pv::base64Decode(c.encoded, out)) << c.encoded;
        EXPECT_EQ(out, bytesOf(c.plain));
    }
}

TEST(Base64, RejectsBadInput) {
    // "Zh==" and "Zm9=" look well formed, but their last letter carries bits that belong to no
    // byte.
    const char* bad[] = {
        "Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm=v", "Zh==", "Zm9=", "Zm9v\n", "Zm 9v", "Zm9v====", "Zm-_", "=Zm9"};
    for (const char* text : bad) {
        std::vector<std::uint8_t> out{1, 2};
        EXPECT_FALSE(pv::base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

}  // namespace
