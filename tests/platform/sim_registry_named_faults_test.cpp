// Calls failed by name, and matching criteria beyond the three the registry
// knows by key.
#include "sim_registry_fixture.hpp"

namespace registry_test {
namespace {

constexpr Status kInjected = static_cast<Status>(0xe00002d8u);

class NamedFaults : public RegistryTest {
protected:
    void SetUp() override {
        add("thermal", "Thermal", "", {"IOService"},
            pv::Dictionary({{"unit", pv::I32(5)}, {"kind", pv::String("pmp")}}), std::make_shared<RecordingDriver>());
        faults.status = kInjected;
    }
};

TEST_F(NamedFaults, ANamedCallFailsEveryTimeAndAReleaseStillLetsGo) {
    faults.failing = {"registry.open", "registry.release"};
    for (int round = 0; round < 2; ++round) {
        Handle entry = service("Thermal");
        ASSERT_NE(entry, 0u);
        Handle connection = 7;
        EXPECT_EQ(reg.open(entry, 0, connection), kInjected);
        EXPECT_EQ(connection, 0u);
        EXPECT_EQ(reg.release(entry), kInjected);
        EXPECT_EQ(reg.live().entries, 0u) << "a failed release kept the entry";
        EXPECT_EQ(reg.release(entry), platform::kErrorBadArgument);
    }
    EXPECT_EQ(faults.injected, 4u);
    // Releases are failed by name only: they never count, so naming one
    // shifts no other call's number.
    EXPECT_EQ(faults.calls, 6u);  // serviceMatching, getMatchingService and open, twice
}

TEST_F(NamedFaults, OtherCriteriaArePropertiesThatMustBeEqual) {
    struct Case {
        const char* label;
        pv::Value matching;
        Names expected;
    };
    const Case cases[] = {
        {"equal string",
         pv::Dictionary({{"ClassMatch", pv::String("Thermal")}, {"kind", pv::String("pmp")}}),
         {"thermal"}},
        {"other string", pv::Dictionary({{"ClassMatch", pv::String("Thermal")}, {"kind", pv::String("fan")}}), {}},
        {"number type counts", pv::Dictionary({{"unit", pv::I64(5)}}), {}},
        {"equal number", pv::Dictionary({{"unit", pv::I32(5)}}), {"thermal"}},
        {"property it lacks", pv::Dictionary({{"CodecUID", pv::String("Codec")}}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(matchingNames(c.matching), c.expected) << c.label;
}

}  // namespace
}  // namespace registry_test
