/*
 * Looks up an item's creation date in the profile, using the path without trailing slashes as the
 * key.
 */
#include "platform/sim/sim_file_attributes.hpp"

namespace sim {

// The result points into the caller's text and must not outlive it.
std::string_view itemPathKey(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::optional<double> SimFileAttributes::creationDate(std::string_view path) {
    if (faults_.shouldFail("fileAttributes.creationDate")) return std::nullopt;
    const pv::Value m = member_ ? member_() : pv::Value();
    const pv::Value date = m.get(itemPathKey(path)).get("creationDate");
    if (!date.isDate()) return std::nullopt;
    return date.dateSeconds();
}

}  // namespace sim
