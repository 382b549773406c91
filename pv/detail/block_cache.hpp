// Memory for the large arrays of dictionaries. Freeing a large block straight
// back to malloc lets it return the pages to the kernel, and the next decode
// then faults the same pages in again. Each thread instead keeps a few of the
// large blocks it freed (at most kKeptBlocks, and at most kKeptBytes in all)
// and hands them out again; small blocks go straight to the heap. A thread's
// kept blocks are freed when it ends. A block may be freed on another thread
// than the one that took it.
#pragma once

#include <cstddef>

namespace pv::detail {

inline constexpr std::size_t kLargeBlock = 64 * 1024;
inline constexpr std::size_t kKeptBlocks = 4;
inline constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;

// A block of at least `bytes` bytes, aligned for any scalar; throws
// std::bad_alloc when memory is out. `bytes` is updated to the block's size,
// which is what giveBlock must be told.
void* takeBlock(std::size_t& bytes);
void giveBlock(void* block, std::size_t bytes) noexcept;
// takeBlock() of a block whose bytes are all zero. A large block that is not
// kept is asked of calloc, which knows memory new from the kernel to be zero
// already and then writes none of it; any other block is cleared here.
void* takeZeroedBlock(std::size_t& bytes);

// How many blocks the calling thread keeps now (for tests).
std::size_t keptBlockCount() noexcept;

}  // namespace pv::detail
