#include "pv/detail/block_cache.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pv::detail {

namespace {

struct KeptBlock {
    void* block;
    std::size_t bytes;
};

// Plain data so that the hot path reads it without a guard.
struct KeptBlocks {
    KeptBlock blocks[kKeptBlocks];
    std::size_t count;
    std::size_t bytes;
    bool ownerArmed;
};

constinit thread_local KeptBlocks tKept{};

struct KeptBlocksOwner {
    KeptBlocksOwner() noexcept = default;
    KeptBlocksOwner(const KeptBlocksOwner&) = delete;
    KeptBlocksOwner& operator=(const KeptBlocksOwner&) = delete;
    ~KeptBlocksOwner() {
        for (std::size_t i = 0; i < tKept.count; ++i) std::free(tKept.blocks[i].block);
        tKept.count = 0;
        tKept.bytes = 0;
    }
};

void armOwner() noexcept {
    thread_local KeptBlocksOwner owner;
    (void)owner;
    tKept.ownerArmed = true;
}

// The kept block of exactly `bytes` bytes, taken out of the cache, or null.
void* takeKept(std::size_t bytes) noexcept {
    for (std::size_t i = 0; i < tKept.count; ++i) {
        if (tKept.blocks[i].bytes != bytes) continue;
        void* p = tKept.blocks[i].block;
        tKept.bytes -= bytes;
        tKept.blocks[i] = tKept.blocks[--tKept.count];
        return p;
    }
    return nullptr;
}

// Large blocks come in powers of two, so that a kept block fits the next
// request of its size class.
std::size_t largeBlockSize(std::size_t bytes) {
    if (bytes > (std::size_t{1} << (sizeof(std::size_t) * 8 - 2))) throw std::bad_alloc();
    return std::bit_ceil(bytes);
}

}  // namespace

void* takeBlock(std::size_t& bytes) {
    if (bytes < kLargeBlock) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    bytes = largeBlockSize(bytes);
    if (void* p = takeKept(bytes)) return p;
    void* p = std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* takeZeroedBlock(std::size_t& bytes) {
    if (bytes < kLargeBlock) {
        // Small blocks mostly come from memory the heap used before, which
        // calloc would clear just the same, through more steps.
        void* p = takeBlock(bytes);
        std::memset(p, 0, bytes);
        return p;
    }
    bytes = largeBlockSize(bytes);
    if (void* p = takeKept(bytes)) {
        std::memset(p, 0, bytes);
        return p;
    }
    void* p = std::calloc(bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void giveBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBlock || bytes > kKeptBytes) {
        std::free(block);
        return;
    }
    if (!tKept.ownerArmed) armOwner();
    // Full: the oldest kept block makes room, so what is kept follows the
    // sizes in use now.
    while (tKept.count == kKeptBlocks || tKept.bytes + bytes > kKeptBytes) {
        std::free(tKept.blocks[0].block);
        tKept.bytes -= tKept.blocks[0].bytes;
        for (std::size_t i = 1; i < tKept.count; ++i) tKept.blocks[i - 1] = tKept.blocks[i];
        --tKept.count;
    }
    tKept.blocks[tKept.count++] = {block, bytes};
    tKept.bytes += bytes;
}

std::size_t keptBlockCount() noexcept { return tKept.count; }

}  // namespace pv::detail
