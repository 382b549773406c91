/*
 * Lists sensor services through an event system client and turns each usable location number into
 * an attribute key for that sensor's temperature. Both isPresent and temperatureData follow the
 * same cycle: set up the client with its matching filter, copy the service list, let go of the
 * list, then release the client. The client handle is the only state kept between calls, and the
 * destructor releases one that is still held.
 */
#include "components/component_sensor_temperature.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/log_format.hpp"

namespace diag {
namespace {

using platform::DiagLevel;
using platform::Handle;

constexpr int kLogCategory = 6;
constexpr std::string_view kLocationIDKey = "LocationID";

// The vendor-defined usage page and the temperature sensor usage.
pv::Value sensorMatching() {
    return pv::Dictionary({{"PrimaryUsagePage", pv::I32(0xFF00)}, {"PrimaryUsage", pv::I32(5)}});
}

// An HID event system list or event, given back when it goes out of scope.
class HIDRef {
public:
    explicit HIDRef(Handle handle) noexcept : handle_(handle) {}
    ~HIDRef() {
        if (handle_ != 0) platform::hidEventSystem().release(handle_);
    }
    HIDRef(const HIDRef&) = delete;
    HIDRef& operator=(const HIDRef&) = delete;
    Handle get() const noexcept { return handle_; }

private:
    Handle handle_;
};

// The location as a signed 32-bit integer, or none when the property holds
// something that does not convert to one without loss.
std::optional<std::int32_t> locationAsInt32(const pv::Value& v) {
    if (!v.isNumber()) return std::nullopt;
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (pv::isFloatType(v.numberType())) {
        const double d = v.asF64();
        // The range test is written as a negation so that NaN, for which both comparisons are
        // false, is rejected too. A whole 12.0 passes as 12, while 12.5 differs from its
        // truncation and gives none.
        if (!(d >= lo && d <= hi) || std::trunc(d) != d) return std::nullopt;
        return static_cast<std::int32_t>(d);
    }
    if (pv::isSignedType(v.numberType())) {
        const std::int64_t i = v.asI64();
        if (i < lo || i > hi) return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    const std::uint64_t u = v.asU64();
    // An unsigned 4294967295 is refused here; a plain cast would turn it into -1.
    if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
    return static_cast<std::int32_t>(u);
}

}  // namespace

ComponentSensorTemperature::~ComponentSensorTemperature() { systemClientRelease(); }

Handle ComponentSensorTemperature::HIDEventSystem() {
    if (HIDEventSystem_ != 0) return HIDEventSystem_;
    const Handle client = platform::hidEventSystem().createClient();
    // A failed creation stores 0, so the next call tries again.
    setHIDEventSystem(client);
    if (client == 0) {
        platform::diagLog(kLogCategory, DiagLevel::Error, "[ERROR] - Could not create HID event system.");
    }
    return client;
}

// The old handle is simply overwritten, so a caller that still holds a client must call
// systemClientRelease first. HIDEventSystem only gets here when the member is 0.
void ComponentSensorTemperature::setHIDEventSystem(Handle client) { HIDEventSystem_ = client; }

bool ComponentSensorTemperature::systemClientSetup() {
    const Handle client = HIDEventSystem();
    if (client == 0) return false;
    platform::hidEventSystem().setMatching(client, sensorMatching());
    return true;
}

void ComponentSensorTemperature::systemClientRelease() {
    if (HIDEventSystem_ == 0) return;
    // The member is cleared as the handle is taken out, so a later call or the destructor cannot
    // release it a second time.
    platform::hidEventSystem().release(std::exchange(HIDEventSystem_, 0));
}

std::string ComponentSensorTemperature::parseHIDLocationID(std::int32_t locationID) {
    // Only the top byte decides; the other three are taken as they are.
    const std::int32_t top = locationID >> 24;
    // The shift keeps the sign, and the unsigned cast turns a negative top byte into a large
    // number that fails the test. For 0x54433031 the top is 0x54, so the key becomes "TC01".
    const bool printable = static_cast<std::uint32_t>(top) <= 0x7F && top >= 0x20 && top != 0x7F;
    // Small numbers are padded to four characters as well: 5 becomes two spaces, the digit and a
    // space.
    if (!printable) return pv::format("%3ld ", static_cast<long>(locationID));
    const auto byte = [&](int shift) {
        return static_cast<unsigned>((static_cast<std::uint32_t>(locationID) >> shift) & 0xFF);
    };
    return pv::format("%c%c%c%c", byte(24), byte(16), byte(8), byte(0));
}

pv::Value ComponentSensorTemperature::celsiusTemperatureFromService(Handle service) {
    platform::HIDEventSystem& hid = platform::hidEventSystem();
    const HIDRef event(hid.copyServiceEvent(service, platform::kHIDEventTypeTemperature));
    if (event.get() == 0) return pv::Null();
    return pv::F64(hid.eventFloatValue(event.get(), platform::kHIDEventFieldTemperatureLevel));
}

bool ComponentSensorTemperature::isPresent() {
    if (!systemClientSetup()) return false;
    // The temporary HIDRef ends with this statement, so the list is given back before the client
    // is.
    const bool present = HIDRef(platform::hidEventSystem().copyServices(HIDEventSystem_)).get() != 0;
    systemClientRelease();
    return present;
}

pv::Value ComponentSensorTemperature::temperatureData() {
    pv::Value data = pv::Dictionary();
    if (!systemClientSetup()) return data;
    platform::HIDEventSystem& hid = platform::hidEventSystem();
    {
        const HIDRef services(hid.copyServices(HIDEventSystem_));
        // The count is asked again at every step: it is the list's current one.
        for (std::size_t i = 0; services.get() != 0 && i < hid.serviceCount(services.get()); ++i) {
            const Handle service = hid.serviceAt(services.get(), i);
            const pv::Value location = hid.copyServiceProperty(service, kLocationIDKey);
            // A sensor without a location has no key to be reported under.
            if (location.isNone()) continue;
            const std::optional<std::int32_t> locationID = locationAsInt32(location);
            if (!locationID || *locationID == -1) continue;
            // A sensor without a temperature event keeps its key, with null as the value.
            data.set(parseHIDLocationID(*locationID), celsiusTemperatureFromService(service));
        }
    }
    systemClientRelease();
    return data;
}

void ComponentSensorTemperature::populateAttributes(pv::Value& attributes) {
    // Held in a local so that the dictionary outlives the loop over its entries.
    const pv::Value data = temperatureData();
    for (const auto& [key, value] : data.entries()) attributes.set(key, value);
}

}  // namespace diag
