// Bytes that the kernel's swap-out thread has written, found in a kernel stack
// snapshot, and the walker over the snapshot's tagged items.
//
// A snapshot is a sequence of items, each a 16-byte header (type, payload size,
// flags) followed by its payload. Snapshots are untrusted: every header and
// payload is checked against the end before it is read, and nesting deeper than
// kMaxKCDataContainerDepth ends the search instead of the stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pv/value.hpp"

namespace nandinfo {

inline constexpr std::uint32_t KCDATA_BUFFER_END = 0xF19158EDu;
inline constexpr std::uint32_t KCDATA_TYPE_CONTAINER_BEGIN = 19;
inline constexpr std::uint32_t KCDATA_TYPE_CONTAINER_END = 20;
inline constexpr std::uint32_t KCDATA_TYPE_ARRAY_PAD_FIRST = 32;
inline constexpr std::uint32_t KCDATA_TYPE_ARRAY_PAD_LAST = 47;
inline constexpr std::uint32_t kIOStatsItem = 2305;
inline constexpr std::uint32_t kThreadNameItem = 2313;

inline constexpr std::size_t kKCDataItemHeaderSize = 16;
// Thread names are compared over at most this many bytes of their payload.
inline constexpr std::size_t kKCDataThreadNameMax = 64;
// Payload offset of the I/O statistics' bytes written to disk.
inline constexpr std::size_t kKCDataIOStatsBytesWrittenOffset = 24;
// Containers nested deeper than this are not searched. Real snapshots nest a
// handful of levels (task, thread, frames); the bound keeps a hostile snapshot
// from recursing until the stack runs out.
inline constexpr unsigned kMaxKCDataContainerDepth = 32;

// The flags a snapshot configuration is given: the tagged item format.
inline constexpr std::uint64_t kStackSnapshotFlagTaggedItems = 0x10000;

// A new dictionary holding the swap-out thread's bytes written under
// "ESR_VMFreezer_bytesWritten" and "com.zorva.NANDInfo.VMFreezer.NumPhysicalWrites"
// (unsigned 64-bit, the same value); empty when no snapshot could be taken or
// the thread is not in it.
pv::Value gatherVMFreezerData();

// The same dictionary, owned by the caller.
pv::Value CopyVMFreezerNANDInfo();

// Where a search stopped.
struct KCDataPosition {
    const void* item;
    const void* end;
};

// Searches the first top-level container from `item` (and the containers nested
// in it) for a thread named `name`. 1 when found, with `*stats` pointing at the
// I/O statistics payload of that thread's container (null when it had none);
// 0 otherwise, `*stats` untouched. A null `name` gives 0; a null `stats` is
// not written.
std::int32_t getIOStatsWithThreadnameFromKCData(const void* item, const void* end, const char* name,
                                                const void** stats);

// The same search; `position`, when given, receives the item and end at which
// the search stopped.
std::int32_t getIOStatsWithThreadnameFromKCDataHelper(const void* item, const void* end, const char* name,
                                                      const void** stats, KCDataPosition* position);

}  // namespace nandinfo
