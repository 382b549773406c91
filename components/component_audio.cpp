/*
 * Looks the codec's service up in the registry, reads its ping property and accepts nothing but a
 * boolean true; a missing service and a failed ping are logged apart.
 */
#include "components/component_audio.hpp"

#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"

namespace diag {

bool ComponentAudio::isPresent() {
    platform::Registry& registry = platform::registry();
    pv::Value matching = registry.serviceMatching("ZorvaEmbeddedAudio");
    if (matching) matching.set("CodecUID", pv::String("Codec"));
    pv::Value ping;
    {
        // The reference lasts only for this block, while the value read through it is declared
        // outside and outlives it.
        const platform::RegistryRef service(registry, registry.getMatchingService(matching));
        if (!service) {
            platform::diagLog(6, platform::DiagLevel::Error,
                              "Audio NOT found. Cannot find ZorvaEmbeddedAudio service.");
            return false;
        }
        ping = registry.copyProperty(service.get(), "Ping");
    }
    if (ping.isBool() && ping.asBool()) return true;
    platform::diagLog(6, platform::DiagLevel::Error, "Audio NOT found. Codec ping failed.");
    return false;
}

}  // namespace diag
