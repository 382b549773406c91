/*
 * Streams a key as a string_view, so the stream's width applies.
 */
#include "pv/key.hpp"

#include <ostream>

namespace pv {

std::ostream& operator<<(std::ostream& os, const Key& k) { return os << k.view(); }

}  // namespace pv
