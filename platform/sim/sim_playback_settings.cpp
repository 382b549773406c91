#include "platform/sim/sim_playback_settings.hpp"

namespace sim {

std::optional<std::int64_t> SimPlaybackSettings::audioOutputFormat() {
    if (faults_.shouldFail("playback.audioOutputFormat")) return std::nullopt;
    const pv::Value format = playback_().get("audioOutputFormat");
    // The setting is an integer; anything else is a setting that cannot be read.
    if (!format.isNumber() || pv::isFloatType(format.numberType())) return std::nullopt;
    return format.asI64();
}

}  // namespace sim
