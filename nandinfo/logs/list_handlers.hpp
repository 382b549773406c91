// The handlers of the lists a structured log dump fetches. Each gets the
// fetched buffer (as many bytes as the size phase reported), the controller's
// characteristics value and the exporter row's class name, and answers
// whether the list was logged.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "pv/value.hpp"

namespace nandinfo {

using ListHandler = bool (*)(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                             std::string_view className);

// The band statistics: when the library state says the validity list is needed, the write
// amplification figures, the legacy storage information and one
// "ValidityList[n]" array per list number 0..15 go to the text storage log.
bool handleValidityList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                        std::string_view className);

// One structured record per flash bus: the bus record and its decoded
// read-path counters, read with the parser that the characteristics'
// "chip-id" and "manufacturer-id" select for "num-bus" buses.
bool handleTelemetryList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                         std::string_view className);

// The telemetry list decoded as handleTelemetryList decodes it, with the same
// messages on the standard error stream, each bus's dictionary handed to
// `eachBus` in bus order instead of being logged. False when the
// characteristics cannot be read or the buffer is too short for "num-bus"
// buses (nothing is handed on then).
bool decodeTelemetryList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                         const std::function<void(const pv::Value& bus)>& eachBus);

// One summary record, then one record per whole defect entry. A list whose
// entries run past the buffer logs those that fit and fails.
bool handleDefectsList(std::span<const std::uint8_t> buffer, const pv::Value& characteristics,
                       std::string_view className);

}  // namespace nandinfo
