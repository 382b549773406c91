/*
 * Pins down the JSON writer in its plain form and in its typed form, where numbers, data and dates
 * carry a tag such as $i8. A table of values gives the exact text for both forms, and further
 * tests cover indentation and appending to a string that already has content. The rest deals with
 * depth: the writer and fromJson have to agree on the 512-level limit, and a refused value must
 * report where it went too deep and leave the caller's string as it was.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "pv/json.hpp"

namespace {

using pv::Value;

// One value with its exact text in each form; json also labels the case when an expectation fails.
struct WriteCase {
    Value value;
    std::string json;
    std::string typed;
};

TEST(JsonWrite, Texts) {
    using D = std::numeric_limits<double>;
    // Both patterns have an all-ones exponent and a nonzero fraction, so they are NaNs whose bits
    // differ from quiet_NaN(). The typed form has to spell those bits out, while the plain form
    // reduces each NaN to "NaN".
    const double payloadNaN = std::bit_cast<double>(0x7FF4000000000001ull);
    const float payloadNaNf = std::bit_cast<float>(0x7FA00001u);
    // The typed text keeps what the plain text loses: Date(-0.0) is an ordinary 1970 timestamp in
    // plain form but -0.0 in typed form. Strings, booleans, null and containers need no tag,
    // except that a dictionary with the key "$x" is wrapped in $dict so that it can't be taken for
    // a tag.
    const WriteCase cases[] = {
        {pv::I8(1), "1", R"({"$i8":1})"},
        {pv::I64(-9223372036854775807 - 1), "-9223372036854775808", R"({"$i64":-9223372036854775808})"},
        {pv::U64(18446744073709551615ull), "18446744073709551615", R"({"$u64":18446744073709551615})"},
        {pv::F64(1.0), "1.0", R"({"$f64":1.0})"},
        {pv::F64(-0.0), "-0.0", R"({"$f64":-0.0})"},
        {pv::F64(1e300), "1e+300", R"({"$f64":1e+300})"},
        {pv::F64(0.1), "0.1", R"({"$f64":0.1})"},
        {pv::F64(1e21), "1e+21", R"({"$f64":1e+21})"},
        {pv::F32(0.1f), "0.1", R"({"$f32":0.1})"},
        {pv::F32(3.0f), "3.0", R"({"$f32":3.0})"},
        {pv::F64(D::quiet_NaN()), R"("NaN")", R"({"$f64":"NaN"})"},
        {pv::F64(payloadNaN), R"("NaN")", R"x({"$f64":"NaN(0x7ff4000000000001)"})x"},
        {pv::F32(payloadNaNf), R"("NaN")", R"x({"$f32":"NaN(0x7fa00001)"})x"},
        {pv::F64(D::infinity()), R"("Infinity")", R"({"$f64":"Infinity"})"},
        {pv::F32(-std::numeric_limits<float>::infinity()), R"("-Infinity")", R"({"$f32":"-Infinity"})"},
        {pv::Data(std::vector<std::uint8_t>{0, 1, 2}), R"("AAEC")", R"({"$data":"AAEC"})"},
        {pv::Date(1797792202), R"("2026-12-20T18:43:22Z")", R"({"$date":"2026-12-20T18:43:22Z"})"},
        {pv::Date(1797792202.25), R"("2026-12-20T18:43:22.25Z")", R"({"$date":"2026-12-20T18:43:22.25Z"})"},
        {pv::Date(1e15), "1e+15", R"({"$date":1e+15})"},
        {pv::Date(-0.0), R"("1970-01-01T00:00:00Z")", R"({"$date":-0.0})"},
        {pv::Bool(true), "true", "true"},
        {pv::Null(), "null", "null"},
        {Value(), "null", "null"},
        {pv::String("a\x01\n\"\\/\x7f"),
         R"("a\u0001\n\"\\/)"
         "\x7f\"",
         R"("a\u0001\n\"\\/)"
         "\x7f\""},
        {pv::String("\xFF"
                    "ok\xC3"),
         "\"\xEF\xBF\xBDok\xEF\xBF\xBD\"", "\"\xEF\xBF\xBDok\xEF\xBF\xBD\""},
        {pv::Dictionary({{"b", pv::I32(1)}, {"a", pv::Array({pv::U8(2), pv::Null()})}}), R"({"b":1,"a":[2,null]})",
         R"({"b":{"$i32":1},"a":[{"$u8":2},null]})"},
        {pv::Dictionary({{"$x", pv::I32(1)}}), R"({"$x":1})", R"({"$dict":{"$x":{"$i32":1}}})"},
        {pv::Array(), "[]", "[]"},
        {pv::Dictionary(), "{}", "{}"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(pv::toJson(c.value), c.json);
        EXPECT_EQ(pv::toJson(c.value, {pv::JsonForm::typed}), c.typed);
    }
}

TEST(JsonWrite, Indent) {
    // Nests a container in a list in a dictionary, so that the indent has to grow with depth, and
    // includes an empty dictionary, which stays "{}" on one line.
    const Value v = pv::Dictionary(
        {{"name", pv::String("x")}, {"list", pv::Array({pv::I32(1), pv::Dictionary()})}, {"n", pv::U8(7)}});
    EXPECT_EQ(pv::toJson(v, {pv::JsonForm::json, 2}),
              "{\n"
              "  \"name\": \"x\",\n"
              "  \"list\": [\n"
              "    1,\n"
              "    {}\n"
              "  ],\n"
              "  \"n\": 7\n"
              "}");
    // A tag object such as {"$i32": 1} stays on one line and adds no indentation level, though it
    // gets the space after the colon.
    EXPECT_EQ(pv::toJson(v, {pv::JsonForm::typed, 1}),
              "{\n"
              " \"name\": \"x\",\n"
              " \"list\": [\n"
              "  {\"$i32\": 1},\n"
              "  {}\n"
              " ],\n"
              " \"n\": {\"$u8\": 7}\n"
              "}");
}

TEST(JsonWrite, AppendJsonAppends) {
    std::string out = "x=";
    EXPECT_TRUE(pv::appendJson(out, pv::Array({pv::I32(1)})).ok());
    EXPECT_EQ(out, "x=[1]");
}

// `levels` arrays, one inside the other, around `leaf` (none: the innermost is empty).
Value nestedArrays(int levels, const Value& leaf = {}) {
    // This array is the first level, so the loop starts at 1: levels = 3 wraps it twice more. A
    // none leaf can't be an element, hence the separate empty array.
    Value v = leaf.isNone() ? pv::Array() : pv::Array({leaf});
    for (int i = 1; i < levels; ++i) v = pv::Array({v});
    return v;
}

TEST(JsonWrite, WriterAndReaderAgreeOnNesting) {
    struct Case {
        const char* what;
        Value value;
        bool json, typed;  // whether each form can be written
        bool jsonReadsBack = true;
    };
    pv::Value dollar = pv::Dictionary({{"$x", pv::Bool(true)}});  // wrapped as {"$dict": ...} when typed
    // A tag object counts as a level. 512 arrays around an I32 fit in plain form, but typed they
    // need 513 and are refused, while a string has no tag and still fits. A '$' dictionary costs
    // two typed levels, the $dict wrapper and itself, so 510 arrays are the most it can have
    // around it.
    const std::vector<Case> cases = {
        {"512 empty levels", nestedArrays(512), true, true},
        {"513 empty levels", nestedArrays(513), false, false},
        {"511 levels around a number", nestedArrays(511, pv::I32(1)), true, true},
        {"512 levels around a number", nestedArrays(512, pv::I32(1)), true, false},
        {"512 levels around a string", nestedArrays(512, pv::String("s")), true, true},
        {"511 levels around data", nestedArrays(511, pv::Data({1, 2})), true, true},
        {"512 levels around a date", nestedArrays(512, pv::Date(0)), true, false},
        // The json form writes a '$' dictionary as it is (and so reads it as a bad tag).
        {"511 levels around a '$' dictionary", nestedArrays(511, dollar), true, false, false},
        {"510 levels around a '$' dictionary", nestedArrays(510, dollar), true, true, false},
    };
    for (const Case& c : cases) {
        for (const pv::JsonForm form : {pv::JsonForm::json, pv::JsonForm::typed}) {
            const bool typed = form == pv::JsonForm::typed;
            SCOPED_TRACE(std::string(c.what) + (typed ? " (typed)" : " (json)"));
            const diag::Result<std::string> written = pv::writeJson(c.value, {form});
            // An assertion rather than an expectation, because written.value() is used below and
            // needs a successful result.
            ASSERT_EQ(written.ok(), typed ? c.typed : c.json) << written.status().message();
            if (!written.ok()) {
                EXPECT_EQ(written.reason(), diag::Reason::TooDeep);
                EXPECT_TRUE(written.status().message().ends_with(": nesting deeper than 512 levels"))
                    << written.status().message();
                continue;
            }
            if (!typed && !c.jsonReadsBack) continue;
            // Whatever is written reads back.
            const diag::Result<pv::Value> read = pv::fromJson(written.value());
            ASSERT_TRUE(read.ok()) << read.status().message();
            // Only the typed form is compared with the source, since plain text no longer says
            // which number type, data or date a value was.
            if (typed) {
                EXPECT_EQ(read.value(), c.value);
            }
        }
    }
}

TEST(JsonWrite, TooDeepIsAnErrorNamingWhere) {
    Value inner = nestedArrays(600);
    const Value doc = pv::Dictionary({{"a/b", pv::Array({pv::I32(1), inner})}});
    const diag::Result<std::string> r = pv::writeJson(doc);
    // The '/' in the key "a/b" is written as ~1, the JSON Pointer escape. The dictionary is level
    // 1, the array level 2 and the array at /a~1b/1 level 3, so 510 more steps of /0 name level
    // 513, the first one over the limit.
    std::string where = "/a~1b/1";
    for (int i = 0; i < 510; ++i) where += "/0";
    EXPECT_EQ(r.reason(), diag::Reason::TooDeep);
    EXPECT_EQ(r.status().message(), where + ": nesting deeper than 512 levels");
    EXPECT_EQ(r.status().pointer(), where);
    EXPECT_EQ(pv::toJson(doc), "");

    std::string out = "kept";
    // Other options must fail at the same place, and the text written before the failure must not
    // stay in out.
    const diag::Status appended = pv::appendJson(out, doc, {pv::JsonForm::typed, 2});
    EXPECT_EQ(appended.reason(), diag::Reason::TooDeep);
    EXPECT_EQ(appended.pointer(), where);
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(pv::appendJson(out, pv::I32(1)).ok());
    EXPECT_EQ(out, "kept1");
}

TEST(JsonWrite, AContainerHoldingItselfIsRefused) {
    Value a = pv::Array({pv::I32(1)});
    // Handles share the array, so this makes it its own second element, and a walk through it has
    // no natural end. The depth limit is what stops the writer.
    a.append(a);
    Value d = pv::Dictionary();
    d.set("self", d);
    for (const Value& v : {a, d}) {
        const diag::Result<std::string> r = pv::writeJson(v, {pv::JsonForm::typed, 1});
        EXPECT_EQ(r.reason(), diag::Reason::TooDeep);
    }
    // Break the cycles so the test leaves nothing behind.
    a.removeAt(1);
    d.remove("self");
}

}  // namespace
