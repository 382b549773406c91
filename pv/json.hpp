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

#include "pv/result.hpp"
#include "pv/value.hpp"

namespace pv {

enum class JsonForm { json, typed };

// Appends "/" and one JSON Pointer reference token, with "~" and "/" escaped.
void appendJsonPointerToken(std::string& path, std::string_view name);

struct JsonWriteOptions {
    JsonForm form = JsonForm::json;
    int indent = -1;  // -1: compact, one line; otherwise spaces per level
};

// The text, or why there is none: a value nested too deep (or one that holds
// itself) fails TooDeep, the Status's pointer() the JSON Pointer of the value
// that went too deep and its message "POINTER: nesting deeper than 512
// levels" (no pointer and no ": " for the value itself).
diag::Result<std::string> writeJson(const Value& v, JsonWriteOptions options = {});
// Appends the text to `out`; on failure nothing is appended and the Status is
// writeJson's.
diag::Status appendJson(std::string& out, const Value& v, JsonWriteOptions options = {});
// The text for a value the caller knows to be shallow enough, or whatever is
// shown in its place (a message, a test's output): "" when it is nested too
// deep. Code that must know whether a document was written uses writeJson.
std::string toJson(const Value& v, JsonWriteOptions options = {});

// Parses a whole document (JSON null becomes pv::Null()), or says why not:
//  - a syntax error is Malformed (TooDeep past the nesting limit), its message
//    "line L, column C: what is wrong" and its pointer() empty;
//  - a member that does not make a value ({"$u8": 300}, an unknown type tag)
//    is BadInput, its pointer() the member's JSON Pointer
//    ("/registry/0/properties/x", "" for the document root) and its message
//    "POINTER: what is wrong", with "/" for the root.
diag::Result<Value> fromJson(std::string_view text);

// ISO-8601 UTC text of a date ("2026-12-20T18:43:22Z", with a fraction when the
// seconds are not whole) and its inverse; false when the text is not a date.
// The reader takes "Z" or an offset ("+01:00", "-0530"), and 't' and 'z' in
// lower case as well.
std::string formatIsoDate(double secondsSince1970);
bool parseIsoDate(std::string_view text, double& secondsSince1970);

std::string base64Encode(std::span<const std::uint8_t> bytes);
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace pv
