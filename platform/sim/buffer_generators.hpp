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

// The bytes a generator made: its own string, or a view of bytes that last
// as long as the program (a table the compiler made), which no one copies.
class MadeBytes {
public:
    MadeBytes() = default;
    MadeBytes(std::string bytes) : owned_(std::move(bytes)), view_(owned_) {}  // NOLINT: bytes convert
    MadeBytes(const MadeBytes& other) { *this = other; }
    MadeBytes(MadeBytes&& other) noexcept { *this = std::move(other); }
    MadeBytes& operator=(const MadeBytes& other) {
        if (this == &other) return *this;
        owned_ = other.owned_;
        view_ = other.isLasting() ? other.view_ : std::string_view(owned_);
        return *this;
    }
    MadeBytes& operator=(MadeBytes&& other) noexcept {
        if (this == &other) return *this;
        const bool lasting = other.isLasting();
        owned_ = std::move(other.owned_);
        view_ = lasting ? other.view_ : std::string_view(owned_);
        other.view_ = other.owned_;
        return *this;
    }
    ~MadeBytes() = default;

    static MadeBytes lasting(std::string_view bytes) {
        MadeBytes made{std::string()};
        made.view_ = bytes;
        return made;
    }
    std::string_view view() const noexcept { return view_; }

private:
    bool isLasting() const noexcept { return view_.data() != owned_.data(); }

    std::string owned_;
    std::string_view view_;
};

// Makes the bytes of a buffer whose description has already been checked; it
// holds everything it needs and cannot fail.
using BufferBytes = std::function<MadeBytes()>;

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
