// nandinfo capture DIR: what the flash controller answers, saved as the
// library fetches it. While the library reads the FTL statistics, the MSP
// statistics, the legacy statistics and the structured log's lists, and while
// this command reads the snapshot buffer and its header, the registry the
// library talks to is wrapped so that every data phase of a tunnel command is
// kept; each becomes one file of DIR, and manifest.json names them with their
// command, selector and size beside the controller's class and
// characteristics. decode, snapshot and telemetry read the files as they are,
// and a profile can answer with them (devices/README.md).
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/controller/nand_exporter.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "nandinfo/health/msp_gathering.hpp"
#include "nandinfo/logs/structured_log.hpp"
#include "platform/new_folder.hpp"
#include "platform/platform.hpp"
#include "pv/json.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

constexpr std::size_t kRequestSize = sizeof(nandinfo::TunnelRequest);

std::uint32_t load32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct CapturedBuffer {
    std::string what;  // the library call it belonged to: "ftl", "msp", "legacy", "lists", "snapshot"
    std::uint32_t selector = 0;
    std::uint32_t command = 0;
    std::uint32_t flags = 0;
    std::uint32_t index = 0;
    std::vector<std::uint8_t> bytes;
};

// The registry of the device, with the data phase of every tunnel command
// kept on the way back. Everything else passes straight through.
class CapturingRegistry : public platform::Registry {
public:
    explicit CapturingRegistry(std::shared_ptr<platform::Registry> inner) : inner_(std::move(inner)) {}

    std::string what;  // set before each library call
    std::vector<CapturedBuffer> buffers;

    pv::Value serviceMatching(std::string_view c) override { return inner_->serviceMatching(c); }
    pv::Value serviceNameMatching(std::string_view n) override { return inner_->serviceNameMatching(n); }
    platform::Handle getMatchingService(const pv::Value& m) override { return inner_->getMatchingService(m); }
    platform::Status getMatchingServices(const pv::Value& m, platform::Handle& i) override {
        return inner_->getMatchingServices(m, i);
    }
    platform::Status createIterator(std::string_view p, bool r, platform::Handle& i) override {
        return inner_->createIterator(p, r, i);
    }
    platform::Handle iteratorNext(platform::Handle i) override { return inner_->iteratorNext(i); }
    bool iteratorIsValid(platform::Handle i) override { return inner_->iteratorIsValid(i); }
    void iteratorReset(platform::Handle i) override { inner_->iteratorReset(i); }
    pv::Value copyProperty(platform::Handle e, std::string_view k) override { return inner_->copyProperty(e, k); }
    pv::Value searchProperty(platform::Handle e, std::string_view p, std::string_view k, bool r) override {
        return inner_->searchProperty(e, p, k, r);
    }
    std::string className(platform::Handle e) override { return inner_->className(e); }
    std::string nodeName(platform::Handle e) override { return inner_->nodeName(e); }
    platform::Status release(platform::Handle o) override { return inner_->release(o); }
    platform::Status open(platform::Handle s, std::uint32_t t, platform::Handle& c) override {
        return inner_->open(s, t, c);
    }
    platform::Status close(platform::Handle c) override { return inner_->close(c); }
    platform::Status callScalarMethod(platform::Handle c, std::uint32_t s, std::span<const std::uint64_t> in,
                                      std::uint64_t* out, std::uint32_t* count) override {
        return inner_->callScalarMethod(c, s, in, out, count);
    }
    platform::Status callMethod(platform::Handle c, std::uint32_t s, std::span<const std::uint64_t> scalarIn,
                                std::span<const std::uint8_t> structIn, std::uint64_t* scalarOut,
                                std::uint32_t* scalarCount, void* structOut, std::size_t* structSize) override {
        return inner_->callMethod(c, s, scalarIn, structIn, scalarOut, scalarCount, structOut, structSize);
    }

    platform::Status callStructMethod(platform::Handle connection, std::uint32_t selector,
                                      std::span<const std::uint8_t> input, void* output,
                                      std::size_t* outputSize) override {
        const std::size_t capacity = outputSize != nullptr ? *outputSize : 0;
        const platform::Status status = inner_->callStructMethod(connection, selector, input, output, outputSize);
        // A tunnel request whose size-phase bit is clear asks for the data.
        if (status != platform::kSuccess || input.size() != kRequestSize || output == nullptr ||
            outputSize == nullptr) {
            return status;
        }
        const std::uint32_t flags = load32(input, 4);
        if ((flags & nandinfo::kTunnelFlagSizePhase) != 0) return status;
        CapturedBuffer buffer;
        buffer.what = what;
        buffer.selector = selector;
        buffer.command = load32(input, 0);
        buffer.flags = flags;
        buffer.index = load32(input, 8);
        // What the driver wrote, never past the block it was given.
        const std::size_t written = std::min(*outputSize, capacity);
        const auto* bytes = static_cast<const std::uint8_t*>(output);
        buffer.bytes.assign(bytes, bytes + written);
        buffers.push_back(std::move(buffer));
        return status;
    }

private:
    std::shared_ptr<platform::Registry> inner_;
};

// The current platform, with its registry wrapped for as long as this lives.
class CaptureScope {
public:
    CaptureScope() : original_(platform::current()) {
        auto wrapped = std::make_shared<platform::Platform>(*original_);
        registry_ = std::make_shared<CapturingRegistry>(original_->registry);
        wrapped->registry = registry_;
        platform::setCurrent(wrapped);
    }
    ~CaptureScope() { platform::setCurrent(original_); }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;
    CapturingRegistry& registry() { return *registry_; }

private:
    std::shared_ptr<platform::Platform> original_;
    std::shared_ptr<CapturingRegistry> registry_;
};

// The file name of a buffer: the data command it answers, as the library
// names the pair, and the MSP number or list index where there are several.
std::string fileName(const CapturedBuffer& b) {
    const auto is = [&](const nandinfo::SelectorPair* pair) {
        return pair != nullptr && pair->dataSelector == b.command;
    };
    const std::uint32_t list = (b.flags & nandinfo::kTunnelListIndexMask) >> nandinfo::kTunnelListIndexShift;
    if (is(nandinfo::ASPGetStatsSelectors())) return b.what == "legacy" ? "legacy-stats.bin" : "ftl-stats.bin";
    if (is(nandinfo::ASPMSPGetStatsSelectors())) return "msp-" + std::to_string(b.index) + ".bin";
    if (is(nandinfo::ASPGetBandStatsSelectors())) return "band-stats.bin";
    if (is(nandinfo::ASPGetTelemetryListSelectors())) return "telemetry-" + std::to_string(list) + ".bin";
    if (is(nandinfo::ASPGetDefectsListSelectors())) return "defects.bin";
    if (is(nandinfo::ASPGetSnapshotSelectors())) return "snapshot.bin";
    if (is(nandinfo::ASPGetSnapshotHeaderSelectors())) return "snapshot-header.bin";
    return b.what + "-command-" + std::to_string(b.command) + ".bin";
}

// The snapshot buffer and its header, which no library call fetches, asked
// over the controller the library opens.
void fetchSnapshots() {
    const nandinfo::nand_exporter_t* row = nullptr;
    if (!nandinfo::findNandExporterNew(&row) || row == nullptr) return;
    const nandinfo::nand_exporter_t copy = *row;
    for (const nandinfo::SelectorGetter getter : {copy.getSnapshotSelectors, copy.getSnapshotHeaderSelectors}) {
        const nandinfo::SelectorPair* pair = getter != nullptr ? getter() : nullptr;
        if (pair == nullptr) continue;
        nandinfo::TunnelRequest request{};
        nandinfo::TunnelBuffer buffer;
        std::uint64_t size = 0;
        (void)nandinfo::executeTunnelCommand(copy.connection, &copy, pair, &request, buffer, size);
    }
    nandinfo::ReleaseIOInterfaces(copy);
}

// The controller's class and characteristics, as the structured log dump
// reads them; none without a controller.
pv::Value controllerDescription() {
    const nandinfo::nand_exporter_t* row = nullptr;
    if (!nandinfo::findNandExporterNew(&row) || row == nullptr) return pv::Null();
    const nandinfo::nand_exporter_t copy = *row;
    pv::Value characteristics = pv::Null();
    if (copy.characteristicsKey != nullptr) {
        const pv::Value found =
            platform::registry().searchProperty(copy.service, platform::kServicePlane, copy.characteristicsKey, true);
        if (found) characteristics = found;
    }
    nandinfo::ReleaseIOInterfaces(copy);
    return pv::Dictionary(
        {{"class", pv::String(copy.className != nullptr ? copy.className : "")}, {"characteristics", characteristics}});
}

}  // namespace

CommandResult runCapture(const CommandArgs& args, Session& session) {
    CommandResult out;
    const std::filesystem::path dir = args.text("DIR");
    std::error_code ec;
    // An earlier capture is never mixed with this one or overwritten.
    if (std::filesystem::exists(dir, ec)) {
        if (!std::filesystem::is_directory(dir, ec)) {
            out.usage = badUsage("capture: " + dir.string() + ": not a directory");
            return out;
        }
        if (!std::filesystem::is_empty(dir, ec)) {
            out.usage = badUsage("capture: " + dir.string() + ": not empty; name a new or empty directory");
            return out;
        }
    }
    // Every file goes in through the safe writes, and a capture that fails
    // takes out again what it wrote (and the folder, when it made it).
    platform::files::NewFolder folder;
    if (const diag::Status opened = folder.open(dir.string()); !opened) {
        out.usage = badUsage("capture", opened);
        return out;
    }

    std::vector<CapturedBuffer> buffers;
    pv::Value controller;
    {
        CaptureScope scope;
        CapturingRegistry& registry = scope.registry();
        registry.what = "ftl";
        (void)nandinfo::gatherASPFTLData();
        registry.what = "msp";
        (void)nandinfo::gatherASPMSPData();
        registry.what = "legacy";
        (void)nandinfo::CopyNANDInfo();
        registry.what = "lists";
        (void)nandinfo::DumpStorageStructuredLog(pv::Bool(false));
        registry.what = "snapshot";
        fetchSnapshots();
        controller = controllerDescription();
        buffers = std::move(registry.buffers);
    }

    pv::Value files = pv::Array();
    std::map<std::string, std::vector<const CapturedBuffer*>> seen;
    diag::Status written;
    for (const CapturedBuffer& b : buffers) {
        std::string name = fileName(b);
        // The library asks some commands more than once; the same answer is
        // kept once, a different one beside it.
        std::vector<const CapturedBuffer*>& earlier = seen[name];
        bool same = false;
        for (const CapturedBuffer* e : earlier) same = same || e->bytes == b.bytes;
        if (same) continue;
        earlier.push_back(&b);
        if (earlier.size() > 1) name.insert(name.size() - 4, "-" + std::to_string(earlier.size()));
        const std::string_view bytes(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size());
        if (!(written = folder.writeFile(name, bytes))) break;
        files.append(pv::Dictionary({{"file", pv::String(name)},
                                     {"what", pv::String(b.what)},
                                     {"command", pv::U64(b.command)},
                                     {"selector", pv::U64(b.selector)},
                                     {"index", pv::U64(b.index)},
                                     {"flags", pv::U64(b.flags)},
                                     {"size", pv::U64(b.bytes.size())}}));
    }
    pv::Value manifest = pv::Dictionary({{"format_version", pv::I64(1)}, {"controller", controller}, {"files", files}});
    if (written) {
        const std::string text = pv::toJson(manifest, {pv::JsonForm::json, 2}) + "\n";
        if ((written = folder.writeFile("manifest.json", text))) folder.keep();
    }
    const bool answered = files.count() > 0;
    if (!written) {
        session.warnings.add("capture: " + written.message() + "; nothing of the capture was kept");
        out.success = false;
        // The result lists what the folder holds, and it holds nothing.
        manifest.set("files", pv::Array());
    }
    if (!answered && written) {
        session.warnings.add("capture: the controller answered nothing to capture");
        out.success = false;
    }
    out.result = manifest;
    return out;
}

}  // namespace tools
