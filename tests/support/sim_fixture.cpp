#include "support/sim_fixture.hpp"

#include <filesystem>
#include <system_error>

#include "platform/platform.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/profile_files.hpp"
#include "pv/json.hpp"
#include "synthetic/synthetic_buffers.hpp"

namespace {

// The default device's controller answers with synthetic buffers, and plain
// TESTs load profiles as well as SimTest ones: install the generators as soon
// as a test program that uses this support starts.
[[maybe_unused]] const bool kSyntheticBuffersInstalled = (synthetic::installSyntheticBufferGenerators(), true);

// Every case starts as in a process of its own, whatever ran before it in
// this one: no current platform and no state of the layers above kept for the
// process (a case without a device keeps its library state there).
class FreshStateForEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        platform::setCurrent(nullptr);
        platform::resetState();
    }
};

[[maybe_unused]] const bool kFreshStateListenerInstalled =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateForEachCase), true);

}  // namespace

void expectNoLeftoverHandles(const sim::Device& device) { expectNoLeftoverHandles(device.registry()); }

void expectNoLeftoverHandles(const sim::SimRegistry& registry) {
    const sim::LiveHandles live = registry.live();
    if (live.total() == 0) return;
    std::string list;
    for (const std::string& line : registry.describeLive()) list += "  " + line + "\n";
    ADD_FAILURE() << live.total() << " registry handle(s) left live (" << live.entries << " entries, " << live.iterators
                  << " iterators, " << live.connections << " connections):\n"
                  << list;
}

std::string describeLogs(const sim::LogRecorder& logs) {
    std::string out;
    for (const sim::LogLine& line : logs.lines()) {
        out += "  " + line.channel;
        if (line.category >= 0) out += "[" + std::to_string(line.category) + "]";
        if (!line.level.empty()) out += " " + line.level;
        out += ": " + line.text;
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return out.empty() ? "  (nothing)\n" : out;
}

std::unique_ptr<sim::Device> loadProfileOrFail(std::string_view json, const std::string& directory,
                                               const sim::DeviceOptions& options) {
    sim::FileReader reader = directory.empty() ? sim::FileReader() : sim::directoryFileReader(directory);
    sim::ProfileResult result = sim::loadProfileText(json, "test profile", std::move(reader), options);
    if (!result.ok()) {
        ADD_FAILURE() << result.status().message();
        return nullptr;
    }
    return std::move(*result);
}

std::string loadError(const sim::ProfileResult& result) {
    return result.ok() ? std::string() : result.status().message();
}

std::vector<pv::Value> readJsonLines(const std::string& path, std::string_view unwritten) {
    std::error_code ec;
    std::string text;
    if (std::filesystem::exists(path, ec)) {
        const diag::Result<std::string> read = sim::readWholeFile(path);
        EXPECT_TRUE(read) << path << ": " << read.status().message();
        text = read.valueOr({});
    }
    text += unwritten;
    std::vector<pv::Value> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "the last line has no line end";
        if (end == std::string::npos) break;
        const diag::Result<pv::Value> line = pv::fromJson(std::string_view(text).substr(start, end - start));
        EXPECT_TRUE(line.ok()) << line.status().message();
        lines.push_back(line.valueOr(pv::Value()));
        start = end + 1;
    }
    return lines;
}

void SimTest::SetUp() {
    synthetic::installSyntheticBufferGenerators();
    device.install();
}

void SimTest::TearDown() {
    expectNoLeftoverHandles(device);
    platform::setCurrent(nullptr);
}
