// Generators registered at run time by the layers above the simulated device.
#include "platform/sim/buffer_generators.hpp"

#include <gtest/gtest.h>

#include "platform/sim/buffer.hpp"
#include "pv/json.hpp"

namespace {

bool writeOld(const pv::Value&, const std::string&, std::string& bytes, std::string&) {
    bytes = "old";
    return true;
}

bool writeNew(const pv::Value& description, const std::string& path, std::string& bytes, std::string& error) {
    if (description.contains("bad")) {
        error = path + "/bad: refused";
        return false;
    }
    bytes = "new";
    return true;
}

std::string generated(std::string_view json, std::string& error) {
    std::string bytes;
    if (!sim::readBufferDescription(pv::fromJson(json).value, "/b", nullptr, bytes, error)) return "(failed)";
    return bytes;
}

TEST(BufferGenerators, ARegisteredGeneratorIsFoundAndALaterOneOfItsNameReplacesIt) {
    std::string name = "gen-under-test";
    sim::registerBufferGenerator({name, writeOld});
    name = "overwritten";  // the registry keeps its own copy of the name
    const sim::BufferGenerator* first = sim::findBufferGenerator("gen-under-test");
    ASSERT_NE(first, nullptr);
    std::string error;
    EXPECT_EQ(generated(R"({"generate": "gen-under-test"})", error), "old") << error;

    sim::registerBufferGenerator({"gen-under-test", writeNew});
    EXPECT_EQ(generated(R"({"generate": "gen-under-test"})", error), "new") << error;
    EXPECT_EQ(generated(R"({"generate": "gen-under-test", "bad": 1})", error), "(failed)");
    EXPECT_EQ(error, "/b/bad: refused");
    // A row handed out before the replacement is still a valid row.
    EXPECT_EQ(first->name, "gen-under-test");
    EXPECT_EQ(first->generate, writeOld);
    EXPECT_EQ(sim::findBufferGenerator("overwritten"), nullptr);
    // A row without a function replaces nothing.
    sim::registerBufferGenerator({"gen-under-test", nullptr});
    EXPECT_EQ(generated(R"({"generate": "gen-under-test"})", error), "new") << error;
}

}  // namespace
