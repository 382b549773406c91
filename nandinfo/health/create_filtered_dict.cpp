#include <string_view>
#include <unordered_set>

#include "nandinfo/health/health_summary.hpp"

namespace nandinfo {

pv::Value CreateFilteredDict(const pv::Value& source, const pv::Value& keys) {
    // An unusable source must not come back as none: every caller adds to the
    // result.
    if (!source.isDictionary()) return pv::Dictionary();
    if (keys.isNone()) return source;

    // One hash lookup per source entry, however long the key list is. The
    // views borrow the strings of `keys`, which outlives the set.
    std::unordered_set<std::string_view> wanted;
    wanted.reserve(keys.count());
    for (const pv::Value& key : keys.elements()) {
        if (key.isString()) wanted.insert(key.str());
    }

    pv::Value filtered = pv::Dictionary();
    for (const auto& [key, value] : source.entries()) {
        if (wanted.contains(key)) filtered.set(key, value);
    }
    return filtered;
}

}  // namespace nandinfo
