/*
 * Checks the text layout character for character: values built by hand go through renderTextValue,
 * scalarText or renderTextOutput, and the whole string that comes back is compared. The first two
 * take a bare value. renderTextOutput takes an Outcome and puts its headline, result and error
 * together in that order. Since entire strings are compared, a change of one space in padding,
 * indentation or bar length fails a test here.
 */
#include "tools/common/text_output.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tool_process.hpp"

namespace {

// Values line up within one dictionary, and each nested dictionary has its own column. At the top
// the longest key is "attributes" with its colon, 11 characters, so values start after 12 and
// "type:" gets seven spaces. Inside, "capacity:" and "nandInfo:" set the width to 10, while the
// pair k and kk aligns on its own.
TEST(TextOutput, NestedValuesIndentUnderTheirKeys) {
    const pv::Value report = pv::Dictionary({
        {"type", pv::String("Storage")},
        {"present", pv::Bool(true)},
        {"attributes",
         pv::Dictionary({
             {"capacity", pv::U64(18446744073709551615ull)},
             {"ratio", pv::F64(0.25)},
             {"serial", pv::Null()},
             {"nandInfo", pv::Dictionary({{"a", pv::I32(-1)}})},
             {"list", pv::Array({pv::String("x"), pv::Dictionary({{"k", pv::I8(1)}, {"kk", pv::I8(2)}})})},
             {"empty", pv::Array()},
             {"bytes", pv::Data(std::vector<std::uint8_t>{0, 1, 2})},
             {"when", pv::Date(1797792202)},
         })},
    });
    EXPECT_EQ(tools::renderTextValue(report),
              "type:       Storage\n"
              "present:    true\n"
              "attributes:\n"
              "  capacity: 18446744073709551615\n"
              "  ratio:    0.25\n"
              "  serial:   null\n"
              "  nandInfo:\n"
              "    a: -1\n"
              "  list:\n"
              "    - x\n"
              "    - k:  1\n"
              "      kk: 2\n"
              "  empty:    []\n"
              "  bytes:    AAEC\n"
              "  when:     2026-12-20T18:43:22Z\n");
}

TEST(TextOutput, TopLevelArraysAndStrings) {
    // Reporter names: one per line. Reports: blocks with a blank line between.
    EXPECT_EQ(tools::renderTextValue(pv::Array({pv::String("ComponentBase"), pv::String("ComponentFan")})),
              "ComponentBase\nComponentFan\n");
    // Dictionaries in a top-level array are set apart by a blank line, without the "- " that marks
    // the elements of a nested array.
    EXPECT_EQ(
        tools::renderTextValue(pv::Array({pv::Dictionary({{"a", pv::I32(1)}}), pv::Dictionary({{"b", pv::I32(2)}})})),
        "a: 1\n\nb: 2\n");
    // A text result is shown as it stands, with a line end added when missing.
    EXPECT_EQ(tools::renderTextValue(pv::String("line 1\nline 2")), "line 1\nline 2\n");
    // A default-constructed value gives no text at all, not even a line end, whereas a Null under
    // a key prints as null.
    EXPECT_EQ(tools::renderTextValue(pv::Value()), "");
}

// Control bytes become visible text: escape (0x1b) turns into the four characters \x1b and
// carriage return into \x0d, so a terminal does not act on them. A line feed inside a keyed string
// instead opens a block after "|", with each line indented, so that the second line cannot be
// taken for a key of its own.
TEST(TextOutput, DeviceTextCannotCarryTerminalControls) {
    EXPECT_EQ(tools::scalarText(pv::String("ok\x1b[2Jgone\r")), "ok\\x1b[2Jgone\\x0d");
    const pv::Value d = pv::Dictionary({{"note", pv::String("first\nsecond")}});
    EXPECT_EQ(tools::renderTextValue(d), "note: |\n  first\n  second\n");
}

// An error does not suppress the result: false is still printed, and the error follows on its own
// line.
TEST(TextOutput, ErrorFollowsTheResult) {
    tools::Outcome outcome;
    outcome.result = pv::Bool(false);
    outcome.error = "CopyDravonNANDInfo: no controller";
    EXPECT_EQ(tools::renderTextOutput(outcome), "false\nerror: CopyDravonNANDInfo: no controller\n");
}

TEST(TextOutput, ReportBlocksFoldLongArraysAndChartHistograms) {
    pv::Value bins = pv::Dictionary();
    bins.set("hostWrites", pv::U64(7));
    // The bins are added next to each other and with rising indexes, because a chart covers one
    // unbroken run. Their values are 4, 3 and 2, so the first bar is the longest.
    for (int i = 0; i < 3; ++i) bins.set("ECBins_" + std::to_string(i), pv::U32(static_cast<std::uint32_t>(4 - i)));
    bins.set("numGrownBad", pv::U64(0));
    // Twelve elements are folded to the first five and a count of the other seven; the ten below
    // are printed in full.
    pv::Value many = pv::Array();
    for (int i = 0; i < 12; ++i) many.append(pv::I32(i));
    pv::Value ten = pv::Array();
    for (int i = 0; i < 10; ++i) ten.append(pv::I32(i));
    tools::Outcome outcome;
    outcome.resultKey = "reports";
    outcome.result = pv::Array({
        pv::Dictionary({
            {"type", pv::String("Storage")},
            {"identifier", pv::Null()},
            {"reporter", pv::String("ComponentStorage")},
            {"present", pv::Bool(true)},
            {"attributes",
             pv::Dictionary(
                 {{"nandCapacity", pv::U64(25769803776ull)}, {"nandInfo", bins}, {"serials", many}, {"ids", ten}})},
        }),
        pv::Dictionary({
            {"type", pv::String("Sensor")},
            {"identifier", pv::String("Nope")},
            {"reporter", pv::Null()},
            {"present", pv::Bool(false)},
            {"attributes", pv::Dictionary()},
        }),
    });
    // The bars take what 80 columns leave of a row: 6 indent, label, space, value, " |".
    const std::string bar4(69, '#');
    // With a bar width of 69 for the value 4, the value 3 gives 51.75, rounded to 52, and 2 gives
    // 34.5, rounded to 35. In the titles a null identifier leaves the type alone, a null reporter
    // reads "no reporter", and an empty attribute dictionary still gets a line.
    EXPECT_EQ(tools::renderTextOutput(outcome),
              "Storage (ComponentStorage, present)\n"
              "  nandCapacity: 25769803776\n"
              "  nandInfo:\n"
              "    hostWrites:  7\n"
              "    ECBins_0..2:\n"
              "      0 4 |" +
                  bar4 +
                  "\n"
                  "      1 3 |" +
                  std::string(52, '#') +
                  "\n"
                  "      2 2 |" +
                  std::string(35, '#') +
                  "\n"
                  "    numGrownBad: 0\n"
                  "  serials:\n"
                  "    - 0\n    - 1\n    - 2\n    - 3\n    - 4\n"
                  "    ... (7 more)\n"
                  "  ids:\n"
                  "    - 0\n    - 1\n    - 2\n    - 3\n    - 4\n    - 5\n    - 6\n    - 7\n    - 8\n    - 9\n"
                  "\n"
                  "Sensor:Nope (no reporter, not present)\n"
                  "  (no attributes)\n");
    // The tool's own lists are what was asked for: never folded.
    EXPECT_EQ(tooltest::lines(tools::renderTextValue(many)).size(), 12u);
}

TEST(TextOutput, HeadlineComesFirst) {
    tools::Outcome outcome;
    outcome.headline = "Flash health: unknown (no health figures)";
    outcome.result = pv::Dictionary({{"a", pv::I32(1)}});
    outcome.error = "no controller";
    EXPECT_EQ(tools::renderTextOutput(outcome),
              "Flash health: unknown (no health figures)\na: 1\nerror: no controller\n");
}

}  // namespace
