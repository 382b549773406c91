// Driver buffers named in a profile. A BUFFER is one of
//   {"file": PATH}            the bytes of a file beside the profile
//   {"hex": "00 01 ff ..."}   hexadecimal digits, whitespace between them allowed
//   {"generate": NAME, ...}   made by a generator of buffer_generators.hpp,
//                             which reads the other members itself
#pragma once

#include <string>

#include "platform/sim/buffer_generators.hpp"
#include "platform/sim/driver.hpp"
#include "platform/sim/profile_path.hpp"
#include "pv/value.hpp"

namespace sim {

// A buffer's bytes, either given or made on first use by a checked
// generator. Not synchronised: whoever shares one serialises the calls.
class LazyBytes {
public:
    LazyBytes(std::string bytes) : bytes_(std::move(bytes)) {}  // NOLINT: a buffer converts
    explicit LazyBytes(BufferBytes make) : make_(std::move(make)) {}

    // The bytes, valid while this object lives.
    std::string_view get() const {
        if (make_) {
            bytes_ = make_();
            make_ = nullptr;
        }
        return bytes_.view();
    }
    bool made() const noexcept { return !make_; }

private:
    mutable MadeBytes bytes_;
    mutable BufferBytes make_;
};

// Reads and checks the BUFFER `description` as readBufferDescription does,
// failing with the same status; a generated buffer's bytes are left to be
// made when first asked for.
diag::Result<LazyBytes> prepareBufferDescription(const pv::Value& description, const ProfilePath& path,
                                                 const FileReader& readFile);

// Reads the BUFFER `description` found at JSON Pointer `path`: its bytes, or
// a status whose message is one line, "POINTER: what is wrong".
diag::Result<std::string> readBufferDescription(const pv::Value& description, const ProfilePath& path,
                                                const FileReader& readFile);

// True for a relative path that stays inside the profile's folder: not
// absolute, no ".." component, no NUL.
bool isContainedRelativePath(std::string_view path) noexcept;

}  // namespace sim
