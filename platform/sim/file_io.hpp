// Small file helpers of the simulated device: whole-file reads with a size cap
// and whole writes to a descriptor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace sim {

// Files the device reads (profiles, buffers, preferences) are untrusted; none
// of them has a reason to be this large. Reading a profile takes some 30 times
// its size and decoding a buffer several times its size, so at 16 MiB a run
// stays within a few hundred megabytes.
inline constexpr std::uint64_t kMaxReadFileSize = 16ull * 1024 * 1024;

// Reads a whole regular file of at most `maxSize` bytes, or says why it
// cannot: the detail is what went wrong ("No such file or directory", "file
// is larger than 268435456 bytes", ...).
diag::Result<std::string> readWholeFile(const std::filesystem::path& path, std::uint64_t maxSize = kMaxReadFileSize);

// Writes all of `bytes` to `fd`, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

}  // namespace sim
