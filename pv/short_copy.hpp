// Copies of a few dozen bytes whose length is known only at run time.
#pragma once

#include <cstddef>
#include <cstring>

namespace pv {

// Copies `size` bytes in wide moves, the last one overlapping. Compilers turn
// a short memcpy of a run-time length into a string instruction whose
// start-up costs more than the copy itself; these moves do not.
inline void copyShort(char* to, const char* from, std::size_t size) noexcept {
    for (; size >= 16; size -= 16, to += 16, from += 16) std::memcpy(to, from, 16);
    if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + size - 2, from + size - 2, 2);
    } else if (size == 1) {
        *to = *from;
    }
}

}  // namespace pv
