/*
 * Checks the JSON text that a tool prints for one outcome: a fixed envelope around the result,
 * followed by whichever of the verdict, figures and error apply, then the warnings. Most tests
 * render an outcome, parse the text back with `pv::fromJson` and compare values, so they also
 * prove that the output is valid JSON. The indentation test compares the exact text instead, since
 * parsing would hide the layout.
 */
#include "tools/common/json_output.hpp"

#include <gtest/gtest.h>

namespace {

TEST(JsonOutput, EnvelopeThenResultThenVerdictErrorAndWarnings) {
    tools::Outcome outcome;
    outcome.result = pv::Dictionary({{"n", pv::U8(7)}, {"list", pv::Array({pv::I32(1)})}});
    outcome.error = "gatherASPFTLData: tunnel failed";
    // The outcome is given figures but no verdict; the "worn" expected below has to be worked out
    // by the renderer.
    outcome.health = tools::HealthFigures{85, 60, 0, std::nullopt, std::nullopt};
    outcome.warnings = {"ean update-count ifw1: the read failed", "second"};
    const std::string typed = tools::renderJsonOutput({"nandinfo", "1.2.3"}, outcome, pv::JsonForm::typed);
    const diag::Result<pv::Value> doc = pv::fromJson(typed);
    ASSERT_TRUE(doc.ok()) << doc.status().message() << typed;
    // The list compares order as well as presence.
    EXPECT_EQ(doc.value().keys(), (std::vector<std::string>{"format_version", "tool", "result", "verdict",
                                                            "health_figures", "error", "warnings"}));
    EXPECT_EQ(doc.value().get("format_version"), pv::I64(1));
    EXPECT_EQ(doc.value().get("tool"),
              pv::Dictionary({{"name", pv::String("nandinfo")}, {"version", pv::String("1.2.3")}}));
    // The typed form must bring back the original number types, here U8 and I32.
    EXPECT_EQ(doc.value().get("result"), outcome.result);
    EXPECT_EQ(doc.value().get("error").str(), *outcome.error);
    // The envelope's own members are plain JSON in either form.
    EXPECT_EQ(doc.value().get("verdict"), pv::String("worn"));
    // The first absent figure appears as null, while the other has no member at all.
    EXPECT_EQ(doc.value().get("health_figures"), pv::Dictionary({{"percent_used", pv::I64(85)},
                                                                 {"grown_bad_blocks", pv::I64(60)},
                                                                 {"end_to_end_errors", pv::I64(0)},
                                                                 {"host_read_errors", pv::Null()}}));
    EXPECT_EQ(doc.value().get("warnings"),
              pv::Array({pv::String("ean update-count ifw1: the read failed"), pv::String("second")}));
    EXPECT_EQ(typed.back(), '\n');
    EXPECT_EQ(typed.rfind("{\n  \"format_version\": 1,\n  \"tool\": {\n    \"name\"", 0), 0u) << typed;

    const std::string plain = tools::renderJsonOutput({"nandinfo", "1.2.3"}, outcome, pv::JsonForm::json);
    // Plain JSON does not keep the width, so the U8 7 reads back as I64.
    EXPECT_EQ(pv::fromJson(plain).valueOr(pv::Value()).get("result").get("n"), pv::I64(7));
}

TEST(JsonOutput, NoneResultAndEmptyErrorAreLeftOutWarningsStay) {
    const std::string text = tools::renderJsonOutput({"nandinfo", "1"}, tools::Outcome{}, pv::JsonForm::json);
    const diag::Result<pv::Value> doc = pv::fromJson(text);
    ASSERT_TRUE(doc.ok()) << doc.status().message();
    // A default outcome has no figures either, so verdict and health_figures are gone too. The
    // warnings stay as an empty array, so a reader can rely on that member.
    EXPECT_EQ(doc.value().keys(), (std::vector<std::string>{"format_version", "tool", "warnings"}));
    EXPECT_EQ(doc.value().get("warnings"), pv::Array());
}

// Every line of a member's text moves in by one level, the last one too,
// and a string's escaped newline is no line break.
TEST(JsonOutput, MembersAreIndentedLineByLine) {
    tools::Outcome outcome;
    // The result's member name comes from the outcome, so "reports" replaces "result" in the text.
    outcome.resultKey = "reports";
    outcome.result = pv::Array({pv::Dictionary({{"a", pv::Array({pv::I32(1)})}, {"b", pv::String("x\ny")}})});
    // On its own, the inner 1 would sit three levels deep at 6 spaces; inside the envelope it
    // moves to 8.
    EXPECT_EQ(tools::renderJsonOutput({"t", "1"}, outcome, pv::JsonForm::json),
              "{\n"
              "  \"format_version\": 1,\n"
              "  \"tool\": {\n"
              "    \"name\": \"t\",\n"
              "    \"version\": \"1\"\n"
              "  },\n"
              "  \"reports\": [\n"
              "    {\n"
              "      \"a\": [\n"
              "        1\n"
              "      ],\n"
              "      \"b\": \"x\\ny\"\n"
              "    }\n"
              "  ],\n"
              "  \"warnings\": []\n"
              "}\n");
}

// A result nested too deep to write is left out, and the error names where,
// the pointer going on from the member's name.
TEST(JsonOutput, ResultTooDeepIsAnErrorNamingWhere) {
    pv::Value deep = pv::I32(1);
    // Wraps the value in 600 arrays, well past the limit of 512.
    for (int i = 0; i < 600; ++i) deep = pv::Array({deep});
    tools::Outcome outcome;
    outcome.result = deep;
    const diag::Result<pv::Value> doc =
        pv::fromJson(tools::renderJsonOutput({"nandinfo", "1"}, outcome, pv::JsonForm::json));
    ASSERT_TRUE(doc.ok()) << doc.status().message();
    EXPECT_FALSE(doc.value().contains("result"));
    std::string where = "result";
    // Each "/0" steps into the first element of one array, so the path shows 512 steps down from
    // the member before the writer gave up.
    for (int i = 0; i < 512; ++i) where += "/0";
    EXPECT_EQ(doc.value().get("error").str(), where + ": nesting deeper than 512 levels");
}

}  // namespace
