// Small file helpers of the simulated device: whole-file reads with a size cap
// and the crash-safe replacement of a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// Files the device reads (profiles, buffers, preferences) are untrusted; none
// of them has a reason to be this large. Reading a profile takes some 30 times
// its size and decoding a buffer several times its size, so at 16 MiB a run
// stays within a few hundred megabytes.
inline constexpr std::uint64_t kMaxReadFileSize = 16ull * 1024 * 1024;

// Reads a whole regular file of at most `maxSize` bytes. False with `error`
// set to what went wrong ("No such file or directory", "file is larger than
// 268435456 bytes", ...).
bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   std::uint64_t maxSize = kMaxReadFileSize);

// Replaces `directory/fileName` with `bytes` so that a crash at any moment
// leaves either the old file or the new one, never half of one: the bytes go
// to a temporary file in the same folder, which is flushed to disk, renamed
// over the old file, and then the folder itself is flushed. The folder is
// created when missing. On failure the temporary file is removed and the old
// file stays as it was.
bool writeFileAtomically(const std::filesystem::path& directory, std::string_view fileName, std::string_view bytes,
                         std::string& error);

// Writes all of `bytes` to `fd`, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

}  // namespace sim
