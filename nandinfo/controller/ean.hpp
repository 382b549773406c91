// The firmware image service ("ZorvaNVMeEAN"): the size and the update count
// of one firmware image, named by its four-character code. Each read opens a
// connection of its own and closes it again.
#pragma once

#include <cstdint>

#include "platform/types.hpp"

namespace nandinfo {

inline constexpr const char* kEANServiceClass = "ZorvaNVMeEAN";
inline constexpr std::uint32_t kEANImageSizeSelector = 3;
inline constexpr std::uint32_t kEANUpdateCountSelector = 7;

// A four-character code: the first character in the most significant byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct EANConnection {
    platform::Handle service;
    platform::Handle connection;
};

// True when the record holds an open connection; on false it holds nothing
// the caller must give back.
bool getEANConnection(EANConnection* connection);

// The image's size or update count; 0 on failure (which callers cannot tell
// from a genuine 0). Failures go to the system log only.
std::uint64_t GetEANImageSize(std::uint32_t imageCode);
std::uint64_t GetEANUpdateCount(std::uint32_t imageCode);

}  // namespace nandinfo
