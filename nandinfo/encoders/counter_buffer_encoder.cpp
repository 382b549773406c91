/*
 * Writes each table key's header and then exactly as many counter words as that header announces,
 * zeros when `value` is empty.
 */
#include "nandinfo/encoders/counter_buffer_encoder.hpp"

namespace nandinfo {

void appendEveryFTLKey(std::vector<std::uint8_t>& out, const FTLValueFunction& value) {
    for (const StatsBufferKey& key : statsBufferKeys()) {
        appendCounterHeader(out, key.id, key.count);
        for (std::uint32_t i = 0; i < key.count; ++i) appendCounterWord(out, value ? value(key, i) : 0);
    }
}

}  // namespace nandinfo
