// Generators registered at run time by the layers above the simulated device.
#include "platform/sim/buffer_generators.hpp"

#include <gtest/gtest.h>

#include "platform/sim/buffer.hpp"
#include "pv/json.hpp"

namespace {

diag::Result<std::string> writeOld(const pv::Value&, const std::string&) { return std::string("old"); }

diag::Result<std::string> writeNew(const pv::Value& description, const std::string& path) {
    if (description.contains("bad")) return diag::Status::described(diag::Reason::BadInput, path + "/bad", "refused");
    return std::string("new");
}

std::string generated(std::string_view json, std::string& error) {
    const diag::Result<std::string> bytes =
        sim::readBufferDescription(pv::fromJson(json).valueOr(pv::Value()), "/b", nullptr);
    error = bytes ? std::string() : bytes.status().message();
    return bytes.valueOr("(failed)");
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
