/*
 * Checks how pv::fromJson turns JSON text into values and how it reports text it can't use. Plain
 * JSON and typed objects such as {"$u8": 1} may be mixed, and the tests cover the choice of number
 * type, duplicate names, nesting and the rules for names that start with a dollar sign. Failures
 * come in three kinds: Malformed gives a line and column, BadInput gives the path of the offending
 * value, and TooDeep stops excessive nesting. The error tests compare whole messages, so a change
 * of wording shows up here.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "pv/json.hpp"

namespace {

using pv::Value;

// Parses text that is expected to be valid. A failure is recorded without ending the test, and the
// empty Value returned then lets the caller's own comparison run without touching a result that
// isn't there.
Value read(std::string_view text) {
    const diag::Result<pv::Value> r = pv::fromJson(text);
    EXPECT_TRUE(r.ok()) << text << ": " << r.status().message();
    return r.valueOr(Value());
}

// Integers become I64 when they fit and U64 above that: 9223372036854775807 is still I64, one more
// is U64. A fraction or an exponent makes the number F64, even for 1e2. So -0 is the integer 0,
// while -0.0 keeps its sign as a double. A typed tag overrides this choice, as {"$f64": 3} shows.
TEST(JsonRead, PlainValues) {
    const struct {
        const char* text;
        Value value;
    } cases[] = {
        {"1", pv::I64(1)},
        {" -0 ", pv::I64(0)},
        {"9223372036854775807", pv::I64(9223372036854775807)},
        {"-9223372036854775808", pv::I64(-9223372036854775807 - 1)},
        {"9223372036854775808", pv::U64(9223372036854775808ull)},
        {"18446744073709551615", pv::U64(18446744073709551615ull)},
        {"1.5", pv::F64(1.5)},
        {"1e2", pv::F64(100)},
        {"-0.0", pv::F64(-0.0)},
        {"2.2250738585072011e-308", pv::F64(2.2250738585072011e-308)},
        {"null", pv::Null()},
        {"true", pv::Bool(true)},
        {R"("a\"\\\/\b\f\n\r\t\u00e9\u20AC")", pv::String("a\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC")},
        {R"("\ud83d\ude00")", pv::String("\xF0\x9F\x98\x80")},
        {R"("\ud83dx\ude00")", pv::String("\xEF\xBF\xBDx\xEF\xBF\xBD")},  // lone surrogates
        {R"("\u0000")", pv::String(std::string_view("\0", 1))},
        {"\"\xF0\x9F\x98\x80\"", pv::String("\xF0\x9F\x98\x80")},
        {"[]", pv::Array()},
        {"{}", pv::Dictionary()},
        {R"([1, {"a": [null]}])", pv::Array({pv::I64(1), pv::Dictionary({{"a", pv::Array({pv::Null()})}})})},
        // Both forms mixed.
        {R"({"plain": 2, "typed": {"$u16": 2}, "date": {"$date": 1.5}})",
         pv::Dictionary({{"plain", pv::I64(2)}, {"typed", pv::U16(2)}, {"date", pv::Date(1.5)}})},
        {R"({"$f64": 3})", pv::F64(3)},
        {R"({"$u8": -0})", pv::U8(0)},
        {R"({"$date": "2026-12-20T19:43:22+01:00"})", pv::Date(1797792202)},
        {R"({"$dict": {"$i32": 1}})", pv::Dictionary({{"$i32", pv::I64(1)}})},
        {R"({"$dict": {}})", pv::Dictionary()},
        {R"({"$a": 1, "$b": 2})", pv::Dictionary({{"$a", pv::I64(1)}, {"$b", pv::I64(2)}})},
        {R"({"$data": ""})", pv::Data(std::vector<std::uint8_t>{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(read(c.text) == c.value);
    }
}

TEST(JsonRead, FloatIsReadFromItsOwnText) {
    // Just above the midpoint between 1 and the next float: read through a
    // double it lands on the midpoint and rounds down to 1.
    const Value v = read(R"({"$f32": 1.00000005960464477550})");
    // The midpoint is 1 + 2^-24, or 1.000000059604644775390625, and the text exceeds it by about
    // 1e-19, far less than a double can resolve near 1. Rounded once, the result is the float
    // after 1, whose bits are 0x3F800001.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v.asF32()), 0x3F800001u);
    // 1e-45 isn't itself a float; the nearest one is the smallest subnormal, about 1.4e-45, not
    // zero.
    EXPECT_EQ(read(R"({"$f32": 1e-45})").asF32(), std::numeric_limits<float>::denorm_min());
    // NaN never equals itself, so only the bits can show that the pattern given in the text
    // survived. The raw string needs its own delimiter because the text contains a closing
    // parenthesis followed by a quote.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read(R"x({"$f32": "NaN(0x7fa00001)"})x").asF32()), 0x7FA00001u);
}

// A repeated name replaces the value but keeps the position of its first appearance, so a stays
// ahead of b although its final value is read last.
TEST(JsonRead, DuplicateMembersLaterWinsInFirstPlace) {
    const Value v = read(R"({"a": 1, "b": 2, "a": 3})");
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v.get("a"), pv::I64(3));
}

// Members and elements wait on stacks that every open container shares until
// their own container closes: nothing of an inner container may end up in an
// outer one, and a dictionary made at its size still takes more keys.
TEST(JsonRead, NestedContainersKeepTheirOwnMembers) {
    // The first a holds nested arrays, objects and a repeated b, and is then replaced by [9] at
    // the end. Likewise the first g gives way to 8. Whatever was collected for the dropped values
    // must vanish without leaving members in the containers around them.
    const Value v = read(R"({"a": [1, {"b": [], "c": {}, "b": [2, [3, {"d": 4}]]}, 5],)"
                         R"( "e": {"$u8": 6}, "f": [{"g": {"$dict": {"h": 7}}, "g": 8}], "a": [9]})");
    const Value expected = pv::Dictionary(
        {{"a", pv::Array({pv::I64(9)})}, {"e", pv::U8(6)}, {"f", pv::Array({pv::Dictionary({{"g", pv::I64(8)}})})}});
    EXPECT_TRUE(v == expected) << pv::toJson(v);
    // The order is checked through keys(), with a in front because its first appearance counts.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"a", "e", "f"}));

    // Here nothing is replaced, so every nested member has to arrive in its own container,
    // including the empty arrays inside v.
    const Value inner = read(R"([{"x": {"y": [1, 2, {"z": true}], "w": 3}, "v": [[], [[]]]}])");
    EXPECT_TRUE(
        inner ==
        pv::Array({pv::Dictionary(
            {{"x", pv::Dictionary({{"y", pv::Array({pv::I64(1), pv::I64(2), pv::Dictionary({{"z", pv::Bool(true)}})})},
                                   {"w", pv::I64(3)}})},
             {"v", pv::Array({pv::Array(), pv::Array({pv::Array()})})}})}))
        << pv::toJson(inner);

    // Starts with one parsed member and grows to 40 by set(). Reading all of them back shows that
    // neither the parsed key nor the earlier additions are lost on the way.
    Value grown = read(R"({"k0": 0})");
    for (int i = 1; i < 40; ++i) grown.set("k" + std::to_string(i), pv::I64(i));
    ASSERT_EQ(grown.count(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(grown.get("k" + std::to_string(i)), pv::I64(i));
}

// The value of a first member named "$..." means one thing when the object
// ends there (a typed value) and another when more members follow.
TEST(JsonRead, FirstDollarMemberIsTypedOnlyWhenAlone) {
    // In the first case $dict stands alone, so it takes its object literally and $i32 is an
    // ordinary name holding an I64. Adding b makes $dict ordinary instead, and {"$i32": 5} becomes
    // a typed I32. In the third case 300 would be out of range for u8, but the second member takes
    // away the tag's meaning, and the later value, a U8 of 7, wins.
    const struct {
        const char* text;
        Value value;
    } cases[] = {
        {R"({"$dict": {"$i32": 5}})", pv::Dictionary({{"$i32", pv::I64(5)}})},
        {R"({"$dict": {"$i32": 5}, "b": 1})", pv::Dictionary({{"$dict", pv::I32(5)}, {"b", pv::I64(1)}})},
        {R"({"$u8": 300, "$u8": {"$u8": 7}})", pv::Dictionary({{"$u8", pv::U8(7)}})},
        {R"({"$i8": [1, {"$i8": -1}, {"a": 2.5}], "x": null})",
         pv::Dictionary(
             {{"$i8", pv::Array({pv::I64(1), pv::I8(-1), pv::Dictionary({{"a", pv::F64(2.5)}})})}, {"x", pv::Null()}})},
        {R"([{"$f32": 1.5}, {"a": {"$u16": 9}}])", pv::Array({pv::F32(1.5), pv::Dictionary({{"a", pv::U16(9)}})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(read(c.text) == c.value);
    }
}

// Of several faults the one named does not depend on where the reader is:
// any syntax error wins, else the first member in document order that makes
// no value, however deep.
TEST(JsonRead, FirstFaultInDocumentOrderIsNamed) {
    // In the third case z makes $u8 an ordinary name, so the fault lies in the $i8 inside it and
    // not in a missing integer. In the fourth, the first 300 is a plain number for the same reason
    // and only z is at fault. The fifth has a range fault at /a, yet the later syntax error at
    // column 26 is the one reported.
    const struct {
        const char* text;
        diag::Reason reason;
        const char* error;
    } cases[] = {
        {R"({"a": {"$u8": 300}, "b": [1e400]})", diag::Reason::BadInput, "/a: value 300 out of range for u8"},
        {R"([[{"$dict": {"k": {"$i8": 200}}}], {"$bogus": 1}])", diag::Reason::BadInput,
         "/0/0/$dict/k: value 200 out of range for i8"},
        {R"({"$u8": {"$i8": 200}, "z": {"$bogus": 1}})", diag::Reason::BadInput, "/$u8: value 200 out of range for i8"},
        {R"({"$u8": 300, "z": {"$u8": 300}})", diag::Reason::BadInput, "/z: value 300 out of range for u8"},
        {R"({"a": {"$u8": 300}, "b": })", diag::Reason::Malformed, "line 1, column 26: unexpected character '}'"},
        {R"({"$u8": 300 x})", diag::Reason::Malformed,
         "line 1, column 13: unexpected character 'x', expected ',' or '}'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const diag::Result<pv::Value> r = pv::fromJson(c.text);
        EXPECT_EQ(r.reason(), c.reason);
        EXPECT_EQ(r.status().message(), c.error);
    }
}

// Strings are scanned a word at a time: whatever stands where in a string,
// and however near the end of the text, it reads the same.
TEST(JsonRead, StringsReadTheSameWhereverTheirSpecialBytesStand) {
    // Covers an escape, an escaped quote, a two-byte UTF-8 character, and 0x7F and ~, which stand
    // for themselves. The written and read forms differ only for the escapes.
    const struct {
        std::string_view written;  // in the JSON text
        std::string_view read;     // in the value
    } specials[] = {{"\\n", "\n"}, {"\\\"", "\""}, {"\xC3\xA9", "\xC3\xA9"}, {"\x7F", "\x7F"}, {"~", "~"}};
    // Up to 17 filler bytes are more than two eight-byte words, so the special byte falls at each
    // position within a word and at varying distances from the end.
    for (std::size_t length = 0; length <= 17; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const auto& special : specials) {
                // The filler letters differ on the two sides, so a byte lost, repeated or moved
                // across the special one changes the result.
                const std::string before(at, 'a'), after(length - at, 'b');
                const std::string text = "\"" + before + std::string(special.written) + after + "\"";
                SCOPED_TRACE(text);
                EXPECT_EQ(read(text), pv::String(before + std::string(special.read) + after));
                // The same string as a member name, and cut short.
                EXPECT_EQ(read("{" + text + ": 1}").keys(),
                          std::vector<std::string>{before + std::string(special.read) + after});
                // Without its closing quote the text is one byte shorter, and the error points
                // just past its last byte, at column text.size(). Columns count bytes here, as the
                // two-byte character adds two. When an escaped quote comes last, it must not be
                // taken for the closing one.
                EXPECT_EQ(pv::fromJson(text.substr(0, text.size() - 1)).status().message(),
                          "line 1, column " + std::to_string(text.size()) + ": unterminated string");
            }
            // A raw control byte is not allowed in a JSON string. It follows the opening quote and
            // a run of at letters, so counting from 1 puts it in column at + 2.
            const std::string control = "\"" + std::string(at, 'a') + "\x01" + std::string(length - at, 'b') + "\"";
            EXPECT_EQ(pv::fromJson(control).status().message(),
                      "line 1, column " + std::to_string(at + 2) + ": unexpected byte 0x01 in a string");
        }
    }
}

TEST(JsonRead, PointerTokensEscapeTildeAndSlash) {
    using namespace std::string_view_literals;
    // A tilde becomes ~0 and a slash becomes ~1, so a~b/c turns into a~0b~1c. Replacing slashes
    // first and tildes afterwards would damage the new ~1 into ~01. An empty name still adds its
    // slash, and a NUL byte passes through, which is why the views carry their length.
    const struct {
        std::string_view name;
        std::string_view path;
    } cases[] = {
        {"", "/base/"},      {"plain", "/base/plain"},    {"a~b/c", "/base/a~0b~1c"}, {"~~//", "/base/~0~0~1~1"},
        {"x/", "/base/x~1"}, {"n\0~"sv, "/base/n\0~0"sv},
    };
    for (const auto& c : cases) {
        // Starts with text in place, to show that the token is appended and the existing path is
        // left as it was.
        std::string path = "/base";
        pv::appendJsonPointerToken(path, c.name);
        EXPECT_EQ(path, c.path);
    }
}

// The path is kept apart from the message because they differ at the root: the pointer is empty
// there, while the message begins with a single slash.
struct ErrorCase {
    const char* text;
    const char* path;
    const char* error;
};

// These texts are valid JSON whose values can't be built, so the reason is BadInput and not
// Malformed. A scalar tag adds no step to the path, as /d for a faulty $data shows, but $dict
// does, giving /$dict/k. Numbers are quoted as written: 1e39 stays 1e39 in the message. The type's
// limits are sharp, so for i8 both -129 and 128 fail.
TEST(JsonRead, MalformedTypedValuesNameTheirPath) {
    const ErrorCase cases[] = {
        {R"({"registry": [{"properties": {"Size": {"$u8": 300}}}]})", "/registry/0/properties/Size",
         "/registry/0/properties/Size: value 300 out of range for u8"},
        {R"({"$i8": -129})", "", "/: value -129 out of range for i8"},
        {R"({"$i8": 128})", "", "/: value 128 out of range for i8"},
        {R"({"$u64": -1})", "", "/: value -1 out of range for u64"},
        {R"({"$u64": 18446744073709551616})", "", "/: value 18446744073709551616 out of range for u64"},
        {R"({"$i64": 9223372036854775808})", "", "/: value 9223372036854775808 out of range for i64"},
        {R"({"$u16": 65536})", "", "/: value 65536 out of range for u16"},
        {R"({"$i32": 1e3})", "", "/: $i32 needs an integer"},
        {R"({"a": {"$i32": "x"}})", "/a", "/a: $i32 needs an integer"},
        {R"({"a": [0, {"$u32": 1.5}]})", "/a/1", "/a/1: $u32 needs an integer"},
        {R"({"$f32": 1e39})", "", "/: value 1e39 out of range for f32"},
        {R"([{"$f64": true}])", "/0", "/0: $f64 needs a number"},
        {R"([{"$f64": "nan"}])", "/0", "/0: invalid number \"nan\" for $f64"},
        {R"x([{"$f64": "NaN(0x1)"}])x", "/0", "/0: invalid number \"NaN(0x1)\" for $f64"},  // not a NaN pattern
        {R"x([{"$f32": "NaN(0x7ff8000000000000)"}])x", "/0", "/0: invalid number \"NaN(0x7ff8000000000000)\" for $f32"},
        {R"({"d": {"$data": "AAE"}})", "/d", "/d: invalid base64 data \"AAE\""},
        {R"({"d": {"$data": "A*EC"}})", "/d", "/d: invalid base64 data \"A*EC\""},
        {R"({"d": {"$data": 5}})", "/d", "/d: $data needs a base64 string"},
        {R"({"t": {"$date": "2026-13-01T00:00:00Z"}})", "/t", "/t: invalid date \"2026-13-01T00:00:00Z\""},
        {R"({"t": {"$date": true}})", "/t", "/t: $date needs a date text or a number"},
        {R"({"t": {"$date": 1e999}})", "/t", "/t: value 1e999 out of range for f64"},
        {R"({"x": {"$bogus": 1}})", "/x", "/x: unknown type tag \"$bogus\""},
        {R"({"x": {"$": 1}})", "/x", "/x: unknown type tag \"$\""},
        {R"({"a/b": {"~": {"$u8": -1}}})", "/a~1b/~0", "/a~1b/~0: value -1 out of range for u8"},
        {R"({"$dict": 5})", "", "/: $dict needs an object"},
        {R"({"$dict": {"k": {"$u8": 256}}})", "/$dict/k", "/$dict/k: value 256 out of range for u8"},
        {"18446744073709551616", "", "/: integer 18446744073709551616 out of range"},
        {"[1, -9223372036854775809]", "/1", "/1: integer -9223372036854775809 out of range"},
        {"[1e400]", "/0", "/0: value 1e400 out of range for f64"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const diag::Result<pv::Value> r = pv::fromJson(c.text);
        EXPECT_EQ(r.reason(), diag::Reason::BadInput);
        EXPECT_EQ(r.status().pointer(), c.path);
        EXPECT_EQ(r.status().message(), c.error);
    }
}

// Lines and columns count from 1, and a newline starts a new line at column 1. Missing input is
// reported one past the end, so the four bytes of [1,2 give column 5. A broken literal is reported
// at its start, hence column 1 for tru. In 01 the zero is already a complete document, which makes
// the 1 trailing text.
TEST(JsonRead, SyntaxErrorsNameLineAndColumn) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "line 1, column 1: unexpected end of input"},
        {"[1,2", "line 1, column 5: unexpected end of input"},
        {"{\n  \"a\" 1}", "line 2, column 7: unexpected character '1', expected ':'"},
        {"[1,]", "line 1, column 4: unexpected character ']'"},
        {"[1] x", "line 1, column 5: unexpected text after the document"},
        {"01", "line 1, column 2: unexpected text after the document"},
        {"tru", "line 1, column 1: unexpected character 't' in a literal"},
        {"[1.]", "line 1, column 4: unexpected character ']' in a number"},
        {"-", "line 1, column 2: unexpected end of input"},
        {"{\"a\":1,}", "line 1, column 8: unexpected character '}', expected a member name"},
        {"[1 2]", "line 1, column 4: unexpected character '2', expected ',' or ']'"},
        {"{\"a\":1 \"b\"}", "line 1, column 8: unexpected character '\"', expected ',' or '}'"},
        {"\"ab", "line 1, column 4: unterminated string"},
        {"\"a\x01\"", "line 1, column 3: unexpected byte 0x01 in a string"},
        {"\"\\x\"", "line 1, column 3: unexpected character 'x' in an escape sequence"},
        {"\"\\u12G4\"", "line 1, column 4: invalid \\u escape"},
        {"\"\xC3(\"", "line 1, column 2: invalid UTF-8 in a string"},
        {"\n\n  \xFF", "line 3, column 3: unexpected byte 0xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const diag::Result<pv::Value> r = pv::fromJson(c.text);
        EXPECT_EQ(r.reason(), diag::Reason::Malformed);
        EXPECT_EQ(r.status().message(), c.error);
        // A syntax error has a place in the text but no path, so the pointer stays empty even when
        // the fault is inside a container.
        EXPECT_EQ(r.status().pointer(), "");
    }
}

TEST(JsonRead, NestingIsLimited) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const diag::Result<pv::Value> ok = pv::fromJson(nested(512));
    ASSERT_TRUE(ok.ok()) << ok.status().message();
    Value v = ok.value();
    // The outermost array is level 1, so 511 steps inward reach level 512, which must be the empty
    // array.
    for (int i = 0; i < 511; ++i) v = v.at(0);
    EXPECT_EQ(v, pv::Array());
    // One level more fails at the 513th opening bracket, in column 513, before any closing bracket
    // is read.
    const diag::Result<pv::Value> deeper = pv::fromJson(nested(513));
    EXPECT_EQ(deeper.reason(), diag::Reason::TooDeep);
    EXPECT_EQ(deeper.status().message(), "line 1, column 513: nesting deeper than 512 levels");
    // Hostile input: far deeper than the stack could follow.
    EXPECT_EQ(pv::fromJson(std::string(1000000, '[')).reason(), diag::Reason::TooDeep);
    // These objects are never closed either. TooDeep must come first, because the limit is reached
    // long before the end of the text could be noticed.
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_EQ(pv::fromJson(objects).reason(), diag::Reason::TooDeep);
}

}  // namespace
