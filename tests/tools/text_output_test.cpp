#include "tools/common/text_output.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TextOutput, NestedValuesIndentUnderTheirKeys) {
    const pv::Value report = pv::Dictionary({
        {"type", pv::String("Storage")},
        {"present", pv::Bool(true)},
        {"attributes", pv::Dictionary({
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
    EXPECT_EQ(tools::renderTextValue(pv::Array({pv::Dictionary({{"a", pv::I32(1)}}), pv::Dictionary({{"b", pv::I32(2)}})})),
              "a: 1\n\nb: 2\n");
    // A text result is shown as it stands, with a line end added when missing.
    EXPECT_EQ(tools::renderTextValue(pv::String("line 1\nline 2")), "line 1\nline 2\n");
    EXPECT_EQ(tools::renderTextValue(pv::Value()), "");
}

TEST(TextOutput, DeviceTextCannotCarryTerminalControls) {
    EXPECT_EQ(tools::scalarText(pv::String("ok\x1b[2Jgone\r")), "ok\\x1b[2Jgone\\x0d");
    const pv::Value d = pv::Dictionary({{"note", pv::String("first\nsecond")}});
    EXPECT_EQ(tools::renderTextValue(d), "note: |\n  first\n  second\n");
}

TEST(TextOutput, ErrorFollowsTheResult) {
    tools::Outcome outcome;
    outcome.result = pv::Bool(false);
    outcome.error = "CopyDravonNANDInfo: no controller";
    EXPECT_EQ(tools::renderTextOutput(outcome), "false\nerror: CopyDravonNANDInfo: no controller\n");
}

}  // namespace
