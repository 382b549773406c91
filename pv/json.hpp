// JSON codec for PropertyValue, in two forms:
//  - json:  numbers as plain JSON numbers (integers exact, floating point as the
//           shortest text that reads back the same), data as base64 text, dates
//           as ISO-8601 UTC text. Meant for people and scripts.
//  - typed: every number, data and date becomes a one-member object naming its
//           type ({"$i32": 5}, {"$u64": 18446744073709551615}, {"$f64": 1.5},
//           {"$data": "AAEC"}, {"$date": "2026-12-20T18:43:22Z"}), so the value
//           reads back exactly: same kinds, same number types, same bits.
// Reading accepts both forms mixed: a plain integer is i64 (u64 above the i64
// range), a plain fraction or exponent is f64.
//
// Details of the typed form: non-finite floats are {"$f64": "NaN"},
// "Infinity" or "-Infinity", and a NaN other than the default quiet NaN is
// "NaN(0x<bits>)"; a date that ISO text cannot carry exactly (outside years
// 0001..9999, or -0) is {"$date": <seconds>}; a dictionary whose only key
// starts with '$' is wrapped as {"$dict": {...}} so it is not taken for a
// typed value. The json form writes such a dictionary as it is.
// Nesting: reader and writer both allow 512 levels of '[' and '{', counting
// the typed form's one-member objects; what the writer writes, the reader reads
// back. A value nested deeper (or one that holds itself) is an error of the
// writer, never a shortened document.
// Reading: a later duplicate member replaces the earlier one (in the earlier
// one's place); strings must be valid UTF-8, and an unpaired surrogate escape
// reads as U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace pv {

enum class JsonForm { json, typed };

// Appends "/" and one JSON Pointer reference token, with "~" and "/" escaped.
void appendJsonPointerToken(std::string& path, std::string_view name);

struct JsonWriteOptions {
    JsonForm form = JsonForm::json;
    int indent = -1;  // -1: compact, one line; otherwise spaces per level
};

struct JsonWriteResult {
    std::string text;   // empty on error
    std::string error;  // empty on success; otherwise "POINTER: nesting deeper than 512 levels"
    std::string path;   // that POINTER, the value nested too deep; empty on success
    bool ok() const noexcept { return error.empty(); }
};

// Writes none as JSON null (callers that must omit none leave such keys out).
JsonWriteResult writeJson(const Value& v, JsonWriteOptions options = {});
// false, with nothing appended, when the value is nested too deep.
bool appendJson(std::string& out, const Value& v, JsonWriteOptions options = {});
// "" when the value is nested too deep (writeJson says where).
std::string toJson(const Value& v, JsonWriteOptions options = {});

struct JsonReadResult {
    Value value;        // none on error
    std::string error;  // empty on success; otherwise "PATH: what is wrong"
    // JSON Pointer of the offending member ("/registry/0/properties/x"), or ""
    // for the document root or a syntax error (which names line and column).
    std::string path;
    bool ok() const noexcept { return error.empty(); }
};

// Parses a whole document. JSON null becomes pv::Null().
JsonReadResult fromJson(std::string_view text);

// ISO-8601 UTC text of a date ("2026-12-20T18:43:22Z", with a fraction when the
// seconds are not whole) and its inverse; false when the text is not a date.
// The reader takes "Z" or an offset ("+01:00", "-0530"), and 't' and 'z' in
// lower case as well.
std::string formatIsoDate(double secondsSince1970);
bool parseIsoDate(std::string_view text, double& secondsSince1970);

std::string base64Encode(std::span<const std::uint8_t> bytes);
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace pv
