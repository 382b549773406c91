#include "reporter/value_helpers.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace diag {

pv::Value stringOrNull(const pv::Value& value) { return value.isNone() ? pv::Null() : value; }

pv::Value numberOrNullForDouble(double value) { return std::isnan(value) ? pv::Null() : pv::F64(value); }

void removeNullFromDictionary(const pv::Value& given) {
    pv::Value dictionary = given;  // the caller's dictionary, through a handle of our own
    // Walk a snapshot of the keys: removing entries while walking the live
    // entry list would invalidate it.
    const std::vector<std::string> keys = dictionary.keys();
    for (const std::string& key : keys) {
        const pv::Value value = dictionary.get(key);
        if (value.isNone() || value.isNull()) dictionary.remove(key);
    }
}

bool isValidSerialNumber(const pv::Value& value) { return value.isString() && value.utf16Length() > 3; }

}  // namespace diag
