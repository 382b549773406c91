// The library's first-error message. Every failing library function records
// why it failed here, but only the first failure is kept: a result
// dictionary always carries the earliest cause, never a later echo. The slot
// belongs to the current platform's library state (library_state.hpp): a new
// platform, or resetLibraryState(), starts with none.
//
// Callers that record a prebuilt text pass it as SetAPIErrorMessage("%s", text)
// so that a '%' inside a name is never read as a conversion.
#pragma once

#include <optional>
#include <string>

namespace nandinfo {

// Size of the slot, terminator included: a message keeps at most 1023 characters.
inline constexpr unsigned kAPIErrorMessageSize = 1024;

// Records the formatted text when no message has been recorded yet; otherwise
// returns without formatting.
void SetAPIErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The recorded message, or "NA" before any. Borrowed; never freed.
const char* GetAPIErrorMessage();

// The recorded message; none before any. For the project's own callers, which
// must not take a message that happens to read "NA" for no message.
std::optional<std::string> firstAPIError();

// While one is alive, the failures of this thread are held back instead of
// recorded; the first is kept for the caller to record or drop. For a call
// whose failure may be an expected answer rather than a fault (the probe past
// the last MSP, which is how the MSPs are counted): recorded as it stands,
// such an answer would be the process's first error on a healthy device and
// hide every real one after it.
class DeferredAPIErrorMessage {
public:
    DeferredAPIErrorMessage() noexcept;
    // Drops a message still held.
    ~DeferredAPIErrorMessage();
    DeferredAPIErrorMessage(const DeferredAPIErrorMessage&) = delete;
    DeferredAPIErrorMessage& operator=(const DeferredAPIErrorMessage&) = delete;

    // The first message held back so far; none before any.
    const std::optional<std::string>& message() const noexcept { return message_; }
    // Records the held message as if it had never been held back (into the
    // enclosing deferral, when there is one) and lets it go.
    void record();

private:
    friend void SetAPIErrorMessage(const char* format, ...);
    std::optional<std::string> message_;
    DeferredAPIErrorMessage* outer_;
};

}  // namespace nandinfo
