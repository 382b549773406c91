/*
 * Walks the family's emissions and stores the chosen elements of each group in the dictionary,
 * finding each word at the group's first word plus the element number. Group index, element number
 * and word index are all checked against their limits, so an oversized table entry is cut short.
 */
#include "nandinfo/parsers/nand_counter_emission.hpp"

#include <cstdint>
#include <string>

#include "nandinfo/controller/dictionary_helpers.hpp"

namespace nandinfo {

void emitNandCounterRecord(const NandCounterRecord& record, NandFamily family, const pv::Value& dictionary) {
    const auto groups = nandCounterGroups();
    for (const NandCounterEmission& emission : nandCounterEmissions(family)) {
        if (emission.group >= groups.size()) continue;
        const NandCounterGroup& group = groups[emission.group];
        std::string key(group.name);
        key += '[';
        const std::size_t stem = key.size();
        for (std::uint32_t element = 0; element < emission.elements && element < group.count; ++element) {
            const std::size_t word = std::size_t{group.firstWord} + element;
            if (word >= record.words.size()) break;
            // The counters are reported as signed 32-bit numbers: 0xFFFFFFFF is -1.
            const auto value = static_cast<std::int32_t>(record.words[word]);
            // Cuts the string back to "name[" for reuse; otherwise "name[0]" would become
            // "name[0]1]".
            key.resize(stem);
            key += std::to_string(element);
            key += ']';
            setNumberValueForType(dictionary, key, &value, kNumberCodeInt32);
        }
    }
}

}  // namespace nandinfo
