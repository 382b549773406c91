/*
 * Builds a snapshot by appending to one byte vector from front to back. encodeStackSnapshot() sets
 * the order, small builders turn values into payload bytes, and appendKCDataItem() puts a header
 * before them. Nothing written is patched later, so a container is closed by appending its end
 * item after its contents, with the kind and identifier of its begin item.
 */
#include "platform/sim/stack_snapshot_encoder.hpp"

#include <array>

#include "platform/wire.hpp"

namespace sim {
namespace {

void putLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    platform::wire::appendLE(out, value, width);
}

std::array<std::uint8_t, 4> kindPayload(std::uint32_t kind) {
    std::array<std::uint8_t, 4> bytes{};
    platform::wire::storeLE32(bytes, 0, kind);
    return bytes;
}

std::vector<std::uint8_t> wordsPayload(std::span<const std::uint64_t> words) {
    std::vector<std::uint8_t> payload;
    for (std::uint64_t w : words) putLE(payload, w, 8);
    return payload;
}

std::vector<std::uint8_t> namePayload(const std::string& name) {
    std::vector<std::uint8_t> payload(name.begin(), name.end());
    payload.push_back(0);
    while (payload.size() % 8 != 0) payload.push_back(0);
    // The terminating zero counts towards the padding: an 8-character name takes 16 bytes, and an
    // empty one takes 8.
    return payload;
}

// Counters around the bytes written that a real thread would show: reads,
// bytes read, writes, and the per-priority splits after them.
std::vector<std::uint8_t> ioStatsPayload(std::uint64_t bytesWritten) {
    // For 163840 bytes written the counters are 23, 94208, 10, 163840, 5 and 81920; the last two
    // stay zero.
    std::array<std::uint64_t, kcdata::kIOStatsCounters> counters{};
    counters[0] = bytesWritten / 8192 + 3;  // disk reads
    counters[1] = counters[0] * 4096;       // bytes read
    counters[2] = bytesWritten / 16384;     // disk writes
    counters[kcdata::kIOStatsBytesWrittenIndex] = bytesWritten;
    counters[4] = counters[2] / 2;   // paging writes
    counters[5] = bytesWritten / 2;  // paging bytes written
    return wordsPayload(counters);
}

}  // namespace

void appendKCDataItem(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint64_t flags,
                      std::span<const std::uint8_t> payload) {
    putLE(out, type, 4);
    // The size counts the payload alone, so the next item starts 16 plus this many bytes after the
    // start of this one.
    putLE(out, static_cast<std::uint32_t>(payload.size()), 4);
    putLE(out, flags, 8);
    out.insert(out.end(), payload.begin(), payload.end());
}

void appendKCDataContainerBegin(std::vector<std::uint8_t>& out, std::uint32_t kind, std::uint64_t id) {
    appendKCDataItem(out, kcdata::kContainerBegin, id, kindPayload(kind));
}

void appendKCDataContainerEnd(std::vector<std::uint8_t>& out, std::uint32_t kind, std::uint64_t id) {
    appendKCDataItem(out, kcdata::kContainerEnd, id, kindPayload(kind));
}

std::vector<std::uint8_t> encodeStackSnapshot(std::span<const SnapshotThread> threads) {
    std::vector<std::uint8_t> out;
    constexpr std::uint64_t kTaskId = 1;
    appendKCDataContainerBegin(out, kcdata::kContainerTask, kTaskId);
    // Incremented before use, so the first thread gets 0x1001. Identifiers follow the order of the
    // list and repeat from one snapshot to the next.
    std::uint64_t threadId = 0x1000;
    for (const SnapshotThread& thread : threads) {
        ++threadId;
        appendKCDataContainerBegin(out, kcdata::kContainerThread, threadId);
        const std::array<std::uint64_t, 2> snapshot{threadId, 31};  // thread id, scheduling priority
        appendKCDataItem(out, kcdata::kThreadSnapshot, 0, wordsPayload(snapshot));
        appendKCDataItem(out, kcdata::kThreadName, 0, namePayload(thread.name));
        // Tests for presence, not value: 0 bytes written still yields an item, with 3 reads and
        // 12288 bytes read.
        if (thread.bytesWritten) appendKCDataItem(out, kcdata::kIOStats, 0, ioStatsPayload(*thread.bytesWritten));
        appendKCDataContainerEnd(out, kcdata::kContainerThread, threadId);
    }
    appendKCDataContainerEnd(out, kcdata::kContainerTask, kTaskId);
    appendKCDataItem(out, kcdata::kBufferEnd, 0, {});
    return out;
}

}  // namespace sim
