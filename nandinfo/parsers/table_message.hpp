// Records a key table's fixed message texts in the library's error slot. The
// texts are views into constant tables, so they are passed with their length;
// a text with one "%d" gets the number in its place, and nothing in a text is
// ever read as a conversion of its own.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "nandinfo/controller/api_error.hpp"

namespace nandinfo::detail {

inline int printLength(std::string_view text) noexcept {
    return text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                   : static_cast<int>(text.size());
}

inline void recordMessage(std::string_view text) { SetAPIErrorMessage("%.*s", printLength(text), text.data()); }

// `text` holds one "%d", replaced by `number`; a text without one is recorded
// as it stands.
inline void recordMessage(std::string_view text, std::int64_t number) {
    const std::size_t at = text.find("%d");
    if (at == std::string_view::npos) {
        recordMessage(text);
        return;
    }
    const std::string_view before = text.substr(0, at);
    const std::string_view after = text.substr(at + 2);
    SetAPIErrorMessage("%.*s%lld%.*s", printLength(before), before.data(), static_cast<long long>(number),
                       printLength(after), after.data());
}

}  // namespace nandinfo::detail
