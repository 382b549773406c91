/*
 * Tests the lookups of registry services and their properties against a simulated registry. A test
 * adds services, asks DAComponentUtil for an entry or a property, and compares both the result and
 * the exact log lines, which tell at what stage a lookup failed. A search runs from a class or
 * name description, through an optional key and an optional validator, to the first entry that
 * passes. Handles returned by getIOService belong to the caller, who must release them. Because
 * log lines pile up in the fixture, tests clear them before each new comparison.
 */
#include "platform/da_component_util.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "helpers_fixture.hpp"

namespace {

using namespace helpers_test;
using platform::DAComponentUtil;
using platform::Handle;

// An empty value passed as the optional key means that the search is not narrowed.
const pv::Value kNoKey;

class DAComponentUtilTest : public HelpersTest {};

TEST_F(DAComponentUtilTest, PropertiesComeBackInTheirByteForm) {
    struct Case {
        const char* key;
        pv::Value property;
        Bytes expected;
        DiagLines lines;
    };
    // Integers come back as eight bytes, lowest byte first, whatever their width: 300 is 0x012C
    // and gives 2C 01 and six zeros. Signed values are sign-extended, so an I8 of -1 becomes eight
    // FF bytes. Strings give their UTF-8 bytes without a terminator. Integers leave no log line,
    // unlike the other kinds here.
    const Case cases[] = {
        {"string", pv::String("abcde"), {'a', 'b', 'c', 'd', 'e'}, {debug6("   Got PVString")}},
        {"utf8", pv::String("é"), {0xC3, 0xA9}, {debug6("   Got PVString")}},
        {"data", dataOf(std::string_view("\x00\x01\xFF", 3)), {0x00, 0x01, 0xFF}, {debug6("   Got PVData")}},
        {"true", pv::Bool(true), {0x01}, {debug6("   Got Boolean")}},
        {"false", pv::Bool(false), {0x00}, {debug6("   Got Boolean")}},
        {"i64", pv::I64(300), {0x2C, 0x01, 0, 0, 0, 0, 0, 0}, {}},
        {"i32", pv::I32(300), {0x2C, 0x01, 0, 0, 0, 0, 0, 0}, {}},
        {"i8", pv::I8(-1), Bytes(8, 0xFF), {}},
        {"u64", pv::U64(0x8000000000000001ull), {0x01, 0, 0, 0, 0, 0, 0, 0x80}, {}},
    };
    // All the cases become properties of one service, keyed by the case name, so each lookup below
    // differs only in the property asked for.
    auto properties = pv::Dictionary();
    for (const auto& c : cases) properties.set(c.key, c.property);
    addService("ZorvaStorage", "nand", properties);

    for (const auto& c : cases) {
        log->lines.clear();
        const pv::Value bytes = DAComponentUtil::getIORegistryClass("ZorvaStorage", c.key, kNoKey);
        ASSERT_TRUE(bytes.isData()) << c.key;
        EXPECT_EQ(bytesOf(bytes), c.expected) << c.key;
        EXPECT_EQ(log->lines, c.lines) << c.key;
    }
}

TEST_F(DAComponentUtilTest, KindsWithoutAByteFormAreUnsupported) {
    addService("ZorvaStorage", "nand",
               pv::Dictionary({{"f64", pv::F64(1.5)},
                               {"f32", pv::F32(2.0f)},
                               {"array", pv::Array({pv::I32(1)})},
                               {"dict", pv::Dictionary({{"a", pv::I32(1)}})},
                               {"date", pv::Date(100)},
                               {"null", pv::Null()}}));
    // Floating-point numbers, containers, dates and null give none and one error line. None is not
    // the same as empty data, which would be a valid answer.
    for (const char* key : {"f64", "f32", "array", "dict", "date", "null"}) {
        log->lines.clear();
        EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaStorage", key, kNoKey).isNone()) << key;
        EXPECT_EQ(log->lines, DiagLines{error6("Unsupported type from ioreg")}) << key;
    }
}

TEST_F(DAComponentUtilTest, MissingServiceOrPropertyGivesNone) {
    addService("ZorvaStorage", "nand", pv::Dictionary({{"Serial Number", pv::String("C07X")}}));

    // The service is looked up before the property, and each step has its own message: an unknown
    // class stops at the first, a known class without the property at the second.
    EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaMissing", "Serial Number", kNoKey).isNone());
    EXPECT_EQ(log->lines, DiagLines{error6("IO service not found")});

    log->lines.clear();
    EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaStorage", "Model", kNoKey).isNone());
    EXPECT_EQ(log->lines, DiagLines{error6("ioreg entry does not exist")});

    log->lines.clear();
    EXPECT_TRUE(DAComponentUtil::getIORegistryName("other", "Serial Number", kNoKey).isNone());
    EXPECT_EQ(log->lines, DiagLines{error6("IO service not found")});
}

TEST_F(DAComponentUtilTest, NoMatchingDescriptionIsReported) {
    addService("ZorvaStorage", "nand", pv::Dictionary({{"Serial Number", pv::String("C07X")}}));
    // With no description there is nothing to search for, so the result is 0 and the message
    // blames the class or name, not a missing service.
    EXPECT_EQ(DAComponentUtil::getIOService(pv::Value{}, kNoKey, {}), 0u);
    EXPECT_EQ(log->lines, DiagLines{error6("Class/name not found")});

    // The registry cannot make the class description.
    log->lines.clear();
    // The call numbered calls + 1 is the next one, so the fault hits the making of the class
    // description.
    faults.failAt = faults.calls + 1;
    EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaStorage", "Serial Number", kNoKey).isNone());
    // Two lines appear because the search reports the missing description and returns 0, which the
    // property lookup then reports as a missing service.
    EXPECT_EQ(log->lines, (DiagLines{error6("Class/name not found"), error6("IO service not found")}));
}

TEST_F(DAComponentUtilTest, OptionalKeyNarrowsTheSearchAndReplacesANodeName) {
    addService("ZorvaPort", "alpha", pv::Dictionary({{"id", pv::String("A")}}));
    addService("ZorvaPort", "beta", pv::Dictionary({{"id", pv::String("B")}}));
    addService("ZorvaOther", "gamma", pv::Dictionary({{"id", pv::String("G")}}));

    // Two services share this class, and without a key the first one added is used.
    EXPECT_EQ(bytesOf(DAComponentUtil::getIORegistryClass("ZorvaPort", "id", kNoKey)), Bytes{'A'});
    EXPECT_EQ(bytesOf(DAComponentUtil::getIORegistryClass("ZorvaPort", "id", pv::String("beta"))), Bytes{'B'});
    // When searching by node name the key takes the place of the name: alpha is asked for, but
    // beta answers. When searching by class the key is a further condition.
    EXPECT_EQ(bytesOf(DAComponentUtil::getIORegistryName("alpha", "id", pv::String("beta"))), Bytes{'B'});
    // Class and key must both hold.
    EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaPort", "id", pv::String("gamma")).isNone());
    // A key that is not a name matches nothing.
    EXPECT_TRUE(DAComponentUtil::getIORegistryClass("ZorvaPort", "id", pv::I32(1)).isNone());

    EXPECT_TRUE(DAComponentUtil::IORegistryNameExists("alpha", kNoKey));
    // No node is called missing, yet the answer is true because the key gamma replaces that name.
    // The next line shows the reverse, where an existing name is replaced by one that is not
    // there.
    EXPECT_TRUE(DAComponentUtil::IORegistryNameExists("missing", pv::String("gamma")));
    EXPECT_FALSE(DAComponentUtil::IORegistryNameExists("alpha", pv::String("missing")));
}

TEST_F(DAComponentUtilTest, CallersDescriptionIsLeftAsItWas) {
    addService("ZorvaPort", "alpha", pv::Dictionary());
    addService("ZorvaPort", "beta", pv::Dictionary());
    const pv::Value description = sim->serviceNameMatching("alpha");
    // A deep copy, so that a change made to the description during the search cannot reach the
    // copy it is compared with.
    const pv::Value before = description.deepCopy();

    // The key must take effect in the search, which finds beta, without being written into the
    // caller's description, which still asks for alpha.
    const Handle entry = DAComponentUtil::getIOService(description, pv::String("beta"), {});
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(sim->nodeName(entry), "beta");
    sim->release(entry);
    EXPECT_EQ(description, before);
}

TEST_F(DAComponentUtilTest, ValidatorPicksTheFirstAcceptedEntryAndReleasesTheRest) {
    addService("ZorvaPort", "alpha", pv::Dictionary({{"id", pv::String("A")}}));
    addService("ZorvaPort", "beta", pv::Dictionary({{"id", pv::String("B")}}));
    addService("ZorvaPort", "gamma", pv::Dictionary({{"id", pv::String("C")}}));

    std::vector<std::string> seen;
    // Records each entry it is asked about, so that the test can check the order and where the
    // search stops.
    const auto notAlpha = [&](Handle h) {
        seen.push_back(sim->nodeName(h));
        return sim->nodeName(h) != "alpha";
    };
    const Handle entry = DAComponentUtil::getIOService(sim->serviceMatching("ZorvaPort"), kNoKey, notAlpha);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(sim->nodeName(entry), "beta");
    // The search ends at the first accepted entry, so gamma is never shown to the validator.
    EXPECT_EQ(seen, (std::vector<std::string>{"alpha", "beta"}));
    // One live handle is the returned entry itself. The refused alpha and the iterator must
    // already have been released.
    EXPECT_EQ(sim->live().total(), 1u) << "the rejected entry or the iterator is still held";
    sim->release(entry);

    // The validator also works through the property lookup, which then reads from beta although
    // alpha comes first.
    EXPECT_EQ(bytesOf(DAComponentUtil::getIORegistryClass("ZorvaPort", "id", kNoKey, notAlpha)), Bytes{'B'});

    // Refusing all entries gives the same result as finding none.
    const auto none = [](Handle) { return false; };
    EXPECT_EQ(DAComponentUtil::getIOService(sim->serviceMatching("ZorvaPort"), kNoKey, none), 0u);
    EXPECT_FALSE(DAComponentUtil::IORegistryNameExists("alpha", kNoKey, none));
    // A validator that throws counts as refusing the entry, and the exception does not reach the
    // caller.
    const auto throws = [](Handle) -> bool { throw std::runtime_error("cannot tell"); };
    EXPECT_EQ(DAComponentUtil::getIOService(sim->serviceMatching("ZorvaPort"), kNoKey, throws), 0u);
}

TEST_F(DAComponentUtilTest, FailedFindGivesZero) {
    addService("ZorvaPort", "alpha", pv::Dictionary());
    // The description is made before the fault is set, so that the fault strikes the find itself
    // and not the making of the description.
    const pv::Value description = sim->serviceMatching("ZorvaPort");
    faults.failAt = faults.calls + 1;
    EXPECT_EQ(DAComponentUtil::getIOService(description, kNoKey, {}), 0u);
    // Confirms that the fault really fired; otherwise the 0 could have another cause.
    EXPECT_EQ(faults.injected, 1u);
    // A failed find is silent here, unlike a missing description, which is logged.
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(DAComponentUtilTest, IOregDataTakesTheFirstLengthBytes) {
    const std::string sixteen = "0123456789abcdef";
    addService("ZorvaStorage", "nand",
               pv::Dictionary({{"blob", dataOf(sixteen)}, {"text", pv::String("café")}, {"n", pv::I32(4)}}));
    // The length is an upper limit: 32 on a 16-byte blob gives all 16 bytes. Zero and negative
    // lengths give empty data, which is still data and not none.
    const std::pair<std::int32_t, std::string> cases[] = {
        {4, "0123"}, {16, sixteen}, {32, sixteen}, {0, ""}, {-5, ""},
    };
    for (const auto& [length, expected] : cases) {
        log->lines.clear();
        const pv::Value bytes = DAComponentUtil::getIOregData("ZorvaStorage", "blob", length, kNoKey);
        ASSERT_TRUE(bytes.isData()) << length;
        EXPECT_EQ(bytesOf(bytes), Bytes(expected.begin(), expected.end())) << length;
        EXPECT_EQ(log->lines, DiagLines{debug6("   Got PVData")}) << length;
    }

    log->lines.clear();
    // The length applies to data only. A string comes back whole even for length 1, here five
    // bytes because é takes two in UTF-8.
    EXPECT_EQ(bytesOf(DAComponentUtil::getIOregData("ZorvaStorage", "text", 1, kNoKey)),
              (Bytes{'c', 'a', 'f', 0xC3, 0xA9}));
    EXPECT_EQ(log->lines, DiagLines{debug6("   Got PVString")});

    log->lines.clear();
    // Integers are unsupported by this call, although getIORegistryClass turns them into eight
    // bytes.
    EXPECT_TRUE(DAComponentUtil::getIOregData("ZorvaStorage", "n", 8, kNoKey).isNone());
    EXPECT_EQ(log->lines, DiagLines{error6("Unsupported type from ioreg")});
}

TEST_F(DAComponentUtilTest, IOregDataReportsWhatIsMissing) {
    addService("ZorvaStorage", "nand", pv::Dictionary({{"blob", dataOf("ab")}}));
    addService("ZorvaStorage", "spare", pv::Dictionary({{"blob", dataOf("cd")}}));
    struct Case {
        const char* className;
        const char* property;
        pv::Value key;
        DiagLines lines;
    };
    // These messages name the class or property asked for, unlike those of getIORegistryClass. A
    // key that matches nothing is reported as a missing service of the class, without naming the
    // key, and a null class name is printed as (null).
    const Case cases[] = {
        {"ZorvaMissing", "blob", kNoKey, {error6("IO service for ZorvaMissing not found")}},
        {"ZorvaStorage", "serial", kNoKey, {error6("ioreg entry serial does not exist")}},
        {"ZorvaStorage", "blob", pv::String("missing"), {error6("IO service for ZorvaStorage not found")}},
        {nullptr, "blob", kNoKey, {error6("Class (null) not found")}},
    };
    for (const auto& c : cases) {
        log->lines.clear();
        EXPECT_TRUE(DAComponentUtil::getIOregData(c.className, c.property, 2, c.key).isNone()) << c.property;
        EXPECT_EQ(log->lines, c.lines);
    }
    // With a key that does match, the second service is read although the first has the same
    // property.
    EXPECT_EQ(bytesOf(DAComponentUtil::getIOregData("ZorvaStorage", "blob", 2, pv::String("spare"))),
              (Bytes{'c', 'd'}));

    log->lines.clear();
    // The failed description gives a single line naming the class, where getIORegistryClass writes
    // two.
    faults.failAt = faults.calls + 1;  // the class description cannot be made
    EXPECT_TRUE(DAComponentUtil::getIOregData("ZorvaStorage", "blob", 2, kNoKey).isNone());
    EXPECT_EQ(log->lines, DiagLines{error6("Class ZorvaStorage not found")});
}

}  // namespace
