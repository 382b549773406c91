// A bad profile's error quotes the profile's own names and texts; whatever
// characters they hold, the error stays one line of printable text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/sim/profile.hpp"

namespace {

struct Case {
    std::string_view profile;
    std::string_view error;
};

TEST(SimProfileErrorLine, ControlCharactersFromTheProfileAreEscaped) {
    const Case cases[] = {
        {R"({"\nswers": 1})", R"(p.json: /\nswers: unknown member "\nswers")"},
        {R"({"registry": [{"id": "\u001b[2J"}, {"id": "\u001b[2J"}]})",
         R"(p.json: /registry/1/id: duplicate id "\u001b[2J")"},
        {R"({"clock": {"now": "\tnoon\r"}})",
         R"(p.json: /clock/now: "\tnoon\r" is not an ISO-8601 date (2026-12-20T12:00:00Z))"},
        // U+009B is a control sequence introducer to some terminals; U+00A0 is text.
        {R"({"x\u009b\u007f\u00a0": 1})",
         "p.json: /x\\u009b\\u007f\xC2\xA0: unknown member \"x\\u009b\\u007f\xC2\xA0\""},
    };
    for (const Case& c : cases) {
        const sim::ProfileResult result = sim::loadProfileText(c.profile, "p.json", nullptr);
        EXPECT_FALSE(result.ok()) << c.profile;
        EXPECT_EQ(result.status().message(), c.error) << c.profile;
    }
}

}  // namespace
