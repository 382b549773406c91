// Generators of synthetic driver buffers, named by a profile's
// {"generate": NAME, ...} buffers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace sim {

// Makes the bytes of one buffer from its whole spec (the generator checks its
// own members; "generate" is already known to name it). False with `error` set
// to "POINTER: what is wrong".
using BufferGenerate = bool (*)(const pv::Value& spec, const std::string& path, std::string& bytes,
                                std::string& error);

struct BufferGenerator {
    std::string_view name;
    BufferGenerate generate;
};

std::span<const BufferGenerator> bufferGenerators();
const BufferGenerator* findBufferGenerator(std::string_view name);

}  // namespace sim
