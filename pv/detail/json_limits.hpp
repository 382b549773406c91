// What the JSON reader and writer share: how deep a document may nest.
#pragma once

namespace pv::detail {

// Levels of '[' and '{', counting the typed form's one-member objects.
inline constexpr int kMaxJsonDepth = 512;

}  // namespace pv::detail
