#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "pv/json.hpp"

namespace {

using pv::Value;

struct WriteCase {
    Value value;
    std::string json;
    std::string typed;
};

TEST(JsonWrite, Texts) {
    using D = std::numeric_limits<double>;
    const double payloadNaN = std::bit_cast<double>(0x7FF4000000000001ull);
    const float payloadNaNf = std::bit_cast<float>(0x7FA00001u);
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
        {pv::String("a\x01\n\"\\/\x7f"), R"("a\u0001\n\"\\/)" "\x7f\"", R"("a\u0001\n\"\\/)" "\x7f\""},
        {pv::String("\xFF" "ok\xC3"), "\"\xEF\xBF\xBDok\xEF\xBF\xBD\"", "\"\xEF\xBF\xBDok\xEF\xBF\xBD\""},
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
    const Value v = pv::Dictionary({{"name", pv::String("x")},
                                    {"list", pv::Array({pv::I32(1), pv::Dictionary()})},
                                    {"n", pv::U8(7)}});
    EXPECT_EQ(pv::toJson(v, {pv::JsonForm::json, 2}),
              "{\n"
              "  \"name\": \"x\",\n"
              "  \"list\": [\n"
              "    1,\n"
              "    {}\n"
              "  ],\n"
              "  \"n\": 7\n"
              "}");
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
    pv::appendJson(out, pv::Array({pv::I32(1)}));
    EXPECT_EQ(out, "x=[1]");
}

}  // namespace
