#include "platform/sim/buffer_generators.hpp"

#include <vector>

namespace sim {

// One row per generator: {"name", &function}, the function declared in the
// generator's own header.
std::span<const BufferGenerator> bufferGenerators() {
    static const std::vector<BufferGenerator> rows{
    };
    return rows;
}

// A handful of rows, asked once per generated buffer of a profile.
const BufferGenerator* findBufferGenerator(std::string_view name) {
    for (const BufferGenerator& generator : bufferGenerators()) {
        if (generator.name == name) return &generator;
    }
    return nullptr;
}

}  // namespace sim
