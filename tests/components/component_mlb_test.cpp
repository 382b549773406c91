// The main logic board reporter: presence follows the serial number's
// plausibility, and the serial number is stored whatever it is.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/component_mlb.hpp"
#include "support/sim_fixture.hpp"

namespace {

// Sets one answer at a time on the simulated device and asks the same reporter about it twice,
// once for presence and once for its attributes.
class MLB : public SimTest {
protected:
    diag::ComponentMLB reporter;
};

TEST_F(MLB, PresentOnlyWithAPlausibleSerialNumberWhichIsStoredAnyway) {
    struct Case {
        const char* label;
        pv::Value answer;
        bool present;
        pv::Value stored;
    };
    // Three against four characters marks the boundary. The eight-digit number counts as absent,
    // so length alone is not enough: the answer has to be a string.
    const Case cases[] = {
        {"full serial", pv::String("C0264210A2LQ6P1AB"), true, pv::String("C0264210A2LQ6P1AB")},
        {"four characters", pv::String("C026"), true, pv::String("C026")},
        {"three characters", pv::String("C02"), false, pv::String("C02")},
        {"missing", pv::Value(), false, pv::Null()},
        {"a number", pv::I64(12345678), false, pv::I64(12345678)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        device.setAnswer("MLBSerialNumber", c.answer);
        EXPECT_EQ(reporter.isPresent(), c.present);
        pv::Value attributes = pv::Dictionary();
        reporter.populateAttributes(attributes);
        // Comparing the whole key list proves that the key exists even when the answer is missing
        // and its value is null.
        EXPECT_EQ(attributes.keys(), std::vector<std::string>{"serialNumber"});
        EXPECT_EQ(attributes.get("serialNumber"), c.stored);
    }
}

}  // namespace
