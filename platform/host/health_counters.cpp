#include "platform/host/health_counters.hpp"

#include "platform/counter_buffer.hpp"

namespace host {
namespace {

void put(std::vector<std::uint8_t>& out, std::uint32_t key, std::uint64_t value) {
    platform::appendCounterRecord(out, key, {value});
}

}  // namespace

std::vector<std::uint8_t> encodeNvmeHealth(const NvmeHealth& h) {
    std::vector<std::uint8_t> out;
    put(out, ftl_key::percentUsed, h.percentageUsed);
    put(out, ftl_key::spareAvailablePercent, h.availableSpare);
    put(out, ftl_key::ueccReads, h.mediaErrors);
    put(out, ftl_key::hostWrites, h.dataUnitsWritten);
    put(out, ftl_key::hostReads, h.dataUnitsRead);
    put(out, ftl_key::powerOnHours, h.powerOnHours);
    put(out, ftl_key::uncleanBoots, h.unsafeShutdowns);
    put(out, ftl_key::smartCritWarnings, h.criticalWarning);
    // A temperature below 0 degrees has no place in an unsigned counter.
    if (const auto celsius = kelvinToCelsius(h.compositeTemperatureKelvin); celsius && *celsius >= 0) {
        put(out, ftl_key::TempSensorMax, static_cast<std::uint64_t>(*celsius));
    }
    platform::appendCounterEndMarker(out);
    return out;
}

std::vector<std::uint8_t> encodeEmmcHealth(const EmmcHealth& h) {
    std::vector<std::uint8_t> out;
    // Type A is the card's SLC-mode memory, type B its main memory.
    if (h.lifeTime.typeB) put(out, ftl_key::percentUsed, *h.lifeTime.typeB);
    if (h.lifeTime.typeA) put(out, ftl_key::slcPercentUsed, *h.lifeTime.typeA);
    // Warning: 80 % of the reserved blocks are used; urgent: 90 %.
    if (h.preEol && *h.preEol != PreEolState::normal) {
        put(out, ftl_key::spareAvailablePercent, *h.preEol == PreEolState::warning ? 20 : 10);
    }
    platform::appendCounterEndMarker(out);
    return out;
}

}  // namespace host
