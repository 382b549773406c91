#include "components/component_display.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "components/physical_address.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"
#include "platform/registry_helpers.hpp"
#include "platform/registry_ref.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {
namespace {

constexpr int kLogCategory = 6;

constexpr std::string_view kAVServiceClass = "IOAVService";
constexpr std::string_view kDisplayPortName = "IODPDevice";
constexpr std::int32_t kNameSearchCapacity = 10;

// The audio output format setting's names, by setting.
constexpr std::array<std::string_view, 3> kAudioOutputFormatNames = {
    "StereoLPCM",
    "AC3OrStereoLPCM",
    "AutoDetect",
};

// An obfuscated device-answer name, passed on unchanged.
constexpr std::string_view kDisplayAreasAnswer = "QPgHA+ZG6CVKa2N9RNnoAE";
constexpr std::size_t kDisplayAreaElements = 4;

// The registry's name-matching description for the display port, checked for
// its own name. It holds wherever the description can be built at all, so it
// does not look for a registered display port.
bool displayPortDescriptionHolds() {
    const pv::Value matching = platform::registry().serviceNameMatching(kDisplayPortName);
    const pv::Value name = matching.get(platform::kNameMatchKey);
    return name.isString() && name.str() == kDisplayPortName;
}

// An entry of the service plane named `name` exists. The entries the search
// hands back are ours and are given back at once.
bool serviceNamedExists(const char* name) {
    std::array<platform::Handle, kNameSearchCapacity> entries{};
    std::int32_t count = 0;
    const int status =
        platform::FindDevicesWithProp("IOService:name", name, entries.data(), kNameSearchCapacity, &count);
    const auto stored = static_cast<std::size_t>(std::clamp(count, 0, kNameSearchCapacity));
    platform::Registry& registry = platform::registry();
    for (std::size_t i = 0; i < stored; ++i) registry.release(entries[i]);
    return status == 0 && count > 0;
}

}  // namespace

ComponentDisplay::ComponentDisplay()
    : mainDisplay_(platform::displayService().mainDisplay()),
      audioSession_(platform::audioSession().sharedInstance()) {}

bool ComponentDisplay::isPresent() {
    const bool displayPort = displayPortDescriptionHolds();
    const bool lcd = serviceNamedExists("lcd");
    const bool edp = serviceNamedExists("edp");
    const bool present = displayPort || lcd || edp;
    if (!present) platform::diagLog(kLogCategory, platform::DiagLevel::Error, "LCD NOT found.");
    return present;
}

void ComponentDisplay::populateAttributes(pv::Value& attributes) {
    attributes.set("productID", productID());
    attributes.set("manufacturerPNPID", manufacturerPNPID());
    attributes.set("product", product());
    attributes.set("physicalAddress", physicalAddress());
    attributes.set("weekOfManufacture", weekOfManufacture());
    attributes.set("yearOfManufacture", yearOfManufacture());
    attributes.set("width", width());
    attributes.set("height", height());
    attributes.set("refreshRate", refreshRate());
    attributes.set("scanRate", scanRate());
    attributes.set("audioOutputFormatPreference", audioOutputFormatPreference());
    attributes.set("maximumInputNumberOfChannels", maximumInputNumberOfChannels());
    attributes.set("maximumOutputNumberOfChannels", maximumOutputNumberOfChannels());
}

platform::AVServiceReference ComponentDisplay::createAVServiceRef() const {
    platform::AVOutput& output = platform::avOutput();
    const std::optional<std::string> location = output.locationString(platform::kAVOutputLocationEmbedded);
    if (!location) return {};
    platform::Registry& registry = platform::registry();
    pv::Value matching = registry.serviceMatching(kAVServiceClass);
    if (!matching.isDictionary()) return {};
    matching.set(platform::kLocationMatchKey, pv::String(*location));
    // The reference stands on its own, so the entry is given back once it is made.
    const platform::RegistryRef service(registry, registry.getMatchingService(matching));
    if (!service) return {};
    return platform::AVServiceReference(output, output.createServiceRef(service.get()));
}

// A reference of its own for every property, released right after the read.
pv::Value ComponentDisplay::avProperty(std::string_view key) const {
    const platform::AVServiceReference ref = createAVServiceRef();
    if (!ref) return pv::Null();
    return platform::avOutput().copyProperty(ref.get(), key);
}

pv::Value ComponentDisplay::productID() const { return numberOrNull(avProperty("ProductID")); }

pv::Value ComponentDisplay::manufacturerPNPID() const { return stringOrNull(avProperty("ManufacturerPNPID")); }

pv::Value ComponentDisplay::product() const { return stringOrNull(avProperty("Product")); }

pv::Value ComponentDisplay::physicalAddress() const {
    return stringOrNull(physicalAddressText(avProperty("Physical Address")));
}

pv::Value ComponentDisplay::weekOfManufacture() const { return numberOrNull(avProperty("WeekOfManufacture")); }

pv::Value ComponentDisplay::yearOfManufacture() const { return numberOrNull(avProperty("YearOfManufacture")); }

pv::Value ComponentDisplay::width() const {
    std::uint64_t value = 0;
    if (mainDisplay_) {
        if (const auto mode = mainDisplay_->currentMode()) value = mode->width;
    }
    return numberOrNull(pv::U64(value));
}

pv::Value ComponentDisplay::height() const {
    std::uint64_t value = 0;
    if (mainDisplay_) {
        if (const auto mode = mainDisplay_->currentMode()) value = mode->height;
    }
    return numberOrNull(pv::U64(value));
}

pv::Value ComponentDisplay::refreshRate() const {
    return numberOrNull(pv::F64(mainDisplay_ ? mainDisplay_->refreshRate() : 0.0));
}

pv::Value ComponentDisplay::scanRate() const {
    const double period = refreshRate().asF64();
    // Also false for NaN.
    if (!(period > 0.0)) return pv::I32(0);
    const double rate = 1.0 / period + 0.5;
    // A period too short to be real would not fit; converting it unchecked is
    // undefined, so it stops at the largest rate there is.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (rate >= kLimit) return pv::I32(std::numeric_limits<std::int32_t>::max());
    return pv::I32(static_cast<std::int32_t>(rate));
}

pv::Value ComponentDisplay::audioOutputFormatPreference() const {
    const std::optional<std::int64_t> format = platform::playbackSettings().audioOutputFormat();
    if (!format || *format < 0 || static_cast<std::uint64_t>(*format) >= kAudioOutputFormatNames.size()) {
        return pv::Null();
    }
    return pv::String(kAudioOutputFormatNames[static_cast<std::size_t>(*format)]);
}

pv::Value ComponentDisplay::maximumInputNumberOfChannels() const {
    return numberOrNull(pv::I64(audioSession_ ? audioSession_->maximumInputNumberOfChannels() : 0));
}

pv::Value ComponentDisplay::maximumOutputNumberOfChannels() const {
    return numberOrNull(pv::I64(audioSession_ ? audioSession_->maximumOutputNumberOfChannels() : 0));
}

bool ComponentDisplay::zoomed() const {
    const pv::Value areas = platform::answers().copyAnswer(kDisplayAreasAnswer);
    const pv::Value standard = areas.get("default");
    const pv::Value zoomedArea = areas.get("zoomed");
    if (standard.isArray() && standard.count() == kDisplayAreaElements && zoomedArea.isArray() &&
        zoomedArea.count() == kDisplayAreaElements) {
        std::array<double, kDisplayAreaElements> area{};
        for (std::size_t i = 0; i < area.size(); ++i) area[i] = zoomedArea.at(i).asF64();
        std::optional<platform::CanvasSize> canvas;
        if (const platform::FramebufferRef framebuffer = getMobileFrameBuffer()) {
            canvas = platform::framebuffer().canvasSize(framebuffer);
        }
        // How the zoomed area and the canvas should decide the answer is not
        // known yet; they are read so that deciding later changes no call.
        static_cast<void>(area);
        static_cast<void>(canvas);
    }
    return false;
}

platform::FramebufferRef getMobileFrameBuffer() { return platform::framebuffer().mainDisplay(); }

}  // namespace diag
