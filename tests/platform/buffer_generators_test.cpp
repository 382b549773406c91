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

diag::Result<std::string> generated(std::string_view json) {
    return sim::readBufferDescription(pv::fromJson(json).valueOr(pv::Value()), "/b", nullptr);
}

// The bytes, or what the failure said, for one comparison that shows both.
std::string said(const diag::Result<std::string>& made) { return made ? *made : "failed: " + made.status().message(); }

TEST(BufferGenerators, ARegisteredGeneratorIsFoundAndALaterOneOfItsNameReplacesIt) {
    std::string name = "gen-under-test";
    sim::registerBufferGenerator({name, writeOld});
    name = "overwritten";  // the registry keeps its own copy of the name
    const sim::BufferGenerator* first = sim::findBufferGenerator("gen-under-test");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(said(generated(R"({"generate": "gen-under-test"})")), "old");

    sim::registerBufferGenerator({"gen-under-test", writeNew});
    EXPECT_EQ(said(generated(R"({"generate": "gen-under-test"})")), "new");
    const diag::Result<std::string> refused = generated(R"({"generate": "gen-under-test", "bad": 1})");
    EXPECT_EQ(refused.reason(), diag::Reason::BadInput);
    EXPECT_EQ(said(refused), "failed: /b/bad: refused");
    // A row handed out before the replacement is still a valid row.
    EXPECT_EQ(first->name, "gen-under-test");
    EXPECT_EQ(first->generate, writeOld);
    EXPECT_EQ(sim::findBufferGenerator("overwritten"), nullptr);
    // A row without a function replaces nothing.
    sim::registerBufferGenerator({"gen-under-test", nullptr});
    EXPECT_EQ(said(generated(R"({"generate": "gen-under-test"})")), "new");
}

}  // namespace
