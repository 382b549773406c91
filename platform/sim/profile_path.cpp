/*
 * Turns a chain of path steps into text: appendTo recurses to the root before adding its own
 * token, so the steps "registry", 2 and "id" below an empty root give "/registry/2/id".
 */
#include "platform/sim/profile_path.hpp"

#include <charconv>

#include "pv/json.hpp"

namespace sim {

void ProfilePath::appendTo(std::string& out) const {
    if (parent_ != nullptr) parent_->appendTo(out);
    switch (step_) {
        case Step::Text: out.append(text_); return;
        case Step::Member: pv::appendJsonPointerToken(out, text_); return;
        case Step::Index: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, index_).ptr;
            out += '/';
            out.append(digits, end);
            return;
        }
    }
}

std::string ProfilePath::str() const {
    std::string out;
    appendTo(out);
    return out;
}

}  // namespace sim
