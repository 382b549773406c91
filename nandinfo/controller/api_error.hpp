// The library's first-error message. Every failing library function records
// why it failed here, but only the first failure of the process is kept: a
// result dictionary always carries the earliest cause, never a later echo.
//
// Callers that record a prebuilt text pass it as SetAPIErrorMessage("%s", text)
// so that a '%' inside a name is never read as a conversion.
#pragma once

namespace nandinfo {

// Size of the slot, terminator included: a message keeps at most 1023 characters.
inline constexpr unsigned kAPIErrorMessageSize = 1024;

// Records the formatted text when no message has been recorded yet in this
// process; otherwise returns without formatting.
void SetAPIErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The recorded message, or "NA" before any. Borrowed; never freed.
const char* GetAPIErrorMessage();

}  // namespace nandinfo
