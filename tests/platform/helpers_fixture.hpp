// A platform made of the simulated registry and a recording diagnostics log,
// for the registry query helpers. Every test ends with no registry handle left.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/device.hpp"
#include "support/sim_fixture.hpp"

namespace helpers_test {

struct DiagLine {
    int category = 0;
    platform::DiagLevel level = platform::DiagLevel::Default;
    std::string text;
    friend bool operator==(const DiagLine&, const DiagLine&) = default;
    friend void PrintTo(const DiagLine& l, std::ostream* os) {
        *os << "diag[" << l.category << "] " << platform::diagLevelName(l.level) << ": " << l.text;
    }
};
using DiagLines = std::vector<DiagLine>;

inline DiagLine error6(std::string text) { return {6, platform::DiagLevel::Error, std::move(text)}; }
inline DiagLine debug6(std::string text) { return {6, platform::DiagLevel::Debug, std::move(text)}; }

class RecordingDiagLog final : public platform::DiagnosticsLog {
public:
    void write(int category, platform::DiagLevel level, std::string_view text) override {
        lines.push_back({category, level, std::string(text)});
    }
    DiagLines lines;
};

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override { install(sim); }

    void TearDown() override {
        expectNoLeftoverHandles(*sim);
        platform::setCurrent(nullptr);
    }

    // Makes `registry` the current platform's registry (a wrapper around the
    // simulated one, for tests that need to act during a walk).
    void install(std::shared_ptr<platform::Registry> registry) {
        auto p = std::make_shared<platform::Platform>();
        p->registry = std::move(registry);
        p->diagnosticsLog = log;
        platform::setCurrent(std::move(p));
    }

    void add(sim::EntryDescriptor descriptor) {
        if (descriptor.id.empty()) descriptor.id = "e" + std::to_string(nextId_++);
        const diag::Status added = sim->addEntry(std::move(descriptor));
        ASSERT_TRUE(added) << added.message();
    }
    // A service of the "IOService" plane with a class, a node name and properties.
    void addService(std::string className, std::string name, pv::Value properties) {
        sim::EntryDescriptor descriptor;
        descriptor.className = std::move(className);
        descriptor.name = std::move(name);
        descriptor.properties = std::move(properties);
        add(std::move(descriptor));
    }

    sim::FaultInjector faults;
    std::shared_ptr<sim::SimRegistry> sim = std::make_shared<sim::SimRegistry>(faults);
    std::shared_ptr<RecordingDiagLog> log = std::make_shared<RecordingDiagLog>();

private:
    int nextId_ = 1;
};

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const pv::Value& v) { return {v.bytes().begin(), v.bytes().end()}; }

inline pv::Value dataOf(std::string_view s) {
    return pv::Data(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

}  // namespace helpers_test
