// Generators of synthetic driver buffers, named by a profile's
// {"generate": NAME, ...} buffers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "pv/value.hpp"

namespace sim {

// Makes the bytes of one buffer from its whole description (the generator checks its
// own members; "generate" is already known to name it), or fails with a status
// whose message is "POINTER: what is wrong".
using BufferGenerate = diag::Result<std::string> (*)(const pv::Value& description, const std::string& path);

// Makes the bytes of a buffer whose description has already been checked; it
// holds everything it needs and cannot fail.
using BufferBytes = std::function<std::string()>;

// Checks a description exactly as the generate function does, with the same
// errors, and hands back what makes the bytes later, so that a buffer no run
// asks for is never built.
using BufferPrepare = diag::Result<BufferBytes> (*)(const pv::Value& description, const std::string& path);

struct BufferGenerator {
    std::string_view name;
    BufferGenerate generate;
    BufferPrepare prepare = nullptr;  // none: the bytes are made when the profile loads
};

// Adds a generator from a layer above the simulated device (which must not
// know the formats it writes, so it has none of its own). The name is copied.
// A later registration of the same name replaces an earlier one. A row
// without a function is ignored. Safe from any thread.
void registerBufferGenerator(BufferGenerator generator);

// The generator registered last under that name, else null. The row stays
// valid for the life of the process, even once replaced.
const BufferGenerator* findBufferGenerator(std::string_view name);

}  // namespace sim
