// Driver buffers named in a profile. A BUFFER is one of
//   {"file": PATH}            the bytes of a file beside the profile
//   {"hex": "00 01 ff ..."}   hexadecimal digits, whitespace between them allowed
//   {"generate": NAME, ...}   made by a generator of buffer_generators.hpp,
//                             which reads the other members itself
#pragma once

#include <string>

#include "platform/sim/driver.hpp"
#include "pv/value.hpp"

namespace sim {

// Reads the BUFFER `description` found at JSON Pointer `path`: its bytes, or
// a status whose message is one line, "POINTER: what is wrong".
diag::Result<std::string> readBufferDescription(const pv::Value& description, const std::string& path,
                                                const FileReader& readFile);

// True for a relative path that stays inside the profile's folder: not
// absolute, no ".." component, no NUL.
bool isContainedRelativePath(std::string_view path) noexcept;

}  // namespace sim
