// Writer of kernel stack snapshots in the tagged item format: items of a
// 16-byte little-endian header (type @0, payload size @4, flags @8; for
// containers the flags hold the container's identifier) and their payload,
// each item right after the one before.
//
// A snapshot made from a thread list is one top-level container (the task)
// holding one container per thread, with a thread-snapshot item, the thread's
// name (zero-padded to a multiple of 8 bytes, at least one zero byte) and,
// when the thread's bytes written are known, an I/O statistics item; the
// end-of-data item comes last.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

namespace kcdata {
inline constexpr std::uint32_t kBufferEnd = 0xF19158EDu;
inline constexpr std::uint32_t kContainerBegin = 19;
inline constexpr std::uint32_t kContainerEnd = 20;
inline constexpr std::uint32_t kIOStats = 2305;
inline constexpr std::uint32_t kThreadSnapshot = 2307;
inline constexpr std::uint32_t kThreadName = 2313;
// Container kinds, the 4-byte payload of a container-begin item.
inline constexpr std::uint32_t kContainerTask = 2307 + 0x100;
inline constexpr std::uint32_t kContainerThread = 2307 + 0x101;
// The I/O statistics payload: eight 64-bit counters; bytes written to disk is
// the fourth.
inline constexpr std::size_t kIOStatsCounters = 8;
inline constexpr std::size_t kIOStatsBytesWrittenIndex = 3;
}  // namespace kcdata

struct SnapshotThread {
    std::string name;
    std::optional<std::uint64_t> bytesWritten;  // none: no I/O statistics item
};

// One item; the payload is copied as it is.
void appendKCDataItem(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint64_t flags,
                      std::span<const std::uint8_t> payload);
// A container-begin item of that kind and identifier, and its end item.
void appendKCDataContainerBegin(std::vector<std::uint8_t>& out, std::uint32_t kind, std::uint64_t id);
void appendKCDataContainerEnd(std::vector<std::uint8_t>& out, std::uint32_t kind, std::uint64_t id);

// The whole snapshot of a task with these threads.
std::vector<std::uint8_t> encodeStackSnapshot(std::span<const SnapshotThread> threads);

}  // namespace sim
