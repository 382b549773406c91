/*
 * Renders figures as "key:value" text, choosing the format by value type. An empty string stands
 * for "no entry", and the joining function relies on that to leave a figure out.
 */
#include "nandinfo/logs/storage_log_entries.hpp"

#include <algorithm>

#include "pv/format.hpp"

namespace nandinfo {
namespace {

// Booleans are numbers to the report, as they are to the figures' producers.
bool isNumeric(const pv::Value& value) { return value.isNumber() || value.isBool(); }

}  // namespace

std::string NLWEntryForValue(std::string_view key, const pv::Value& value) {
    if (value.isNumber() && value.numberType() == pv::NumberType::f32) {
        return pv::format("%@:%.2f", key, static_cast<double>(value.asF32()));
    }
    if (value.isNumber() && value.numberType() == pv::NumberType::f64) {
        return pv::format("%@:%.2lf", key, value.asF64());
    }
    // Both floating types must be handled before this test, which would also accept them but
    // applies no two-decimal format.
    if (isNumeric(value)) return pv::format("%@:%@", key, value);
    // One numeric element admits the whole array, other elements included; an empty array gives no
    // entry.
    if (value.isArray() && std::ranges::any_of(value.elements(), isNumeric)) {
        std::string list;
        bool first = true;
        for (const pv::Value& element : value.elements()) {
            if (!first) list += ',';
            first = false;
            list += element.describe();
        }
        return pv::format("%@:%@", key, std::string_view(list));
    }
    return {};
}

std::string NLWEntriesText(const pv::Value& figures) {
    std::string text;
    for (const auto& [key, value] : figures.entries()) {
        const std::string entry = NLWEntryForValue(key, value);
        if (entry.empty()) continue;
        // Testing `text` rather than the position avoids a leading ";" when the first figures give
        // no entry.
        if (!text.empty()) text += ';';
        text += entry;
    }
    return text;
}

}  // namespace nandinfo
