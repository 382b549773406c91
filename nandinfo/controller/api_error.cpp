#include "nandinfo/controller/api_error.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "nandinfo/controller/library_state.hpp"

namespace nandinfo {
namespace {

// The innermost live deferral of this thread, or null.
thread_local DeferredAPIErrorMessage* tDeferral = nullptr;

}  // namespace

void SetAPIErrorMessage(const char* format, ...) {
    // Checked before formatting: once a message is stored, later failures cost
    // nothing.
    if (format == nullptr) return;
    if (tDeferral != nullptr) {
        if (tDeferral->message_) return;
        char text[kAPIErrorMessageSize];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        try {
            tDeferral->message_ = text;
        } catch (const std::bad_alloc&) {}
        return;
    }
    // The library state stays alive while this call uses it, even when the
    // platform is replaced meanwhile.
    const std::shared_ptr<LibraryState> state = libraryState();
    std::atomic<char*>& published = state->firstError.message;
    if (published.load(std::memory_order_acquire) != nullptr) return;

    std::unique_ptr<char[]> slot;
    try {
        slot = std::make_unique<char[]>(kAPIErrorMessageSize);  // zero-filled
    } catch (const std::bad_alloc&) {
        return;  // nothing recorded; a later failure may try again
    }

    va_list args;
    va_start(args, format);
    std::vsnprintf(slot.get(), kAPIErrorMessageSize, format, args);
    va_end(args);

    // Two threads failing at once both format; only the first to publish wins,
    // and the loser's text goes away with its buffer.
    char* expected = nullptr;
    if (published.compare_exchange_strong(expected, slot.get(), std::memory_order_acq_rel)) {
        static_cast<void>(slot.release());
    }
}

DeferredAPIErrorMessage::DeferredAPIErrorMessage() noexcept : outer_(tDeferral) { tDeferral = this; }

DeferredAPIErrorMessage::~DeferredAPIErrorMessage() { tDeferral = outer_; }

void DeferredAPIErrorMessage::record() {
    if (!message_) return;
    DeferredAPIErrorMessage* const self = tDeferral;
    tDeferral = outer_;
    SetAPIErrorMessage("%s", message_->c_str());
    tDeferral = self;
    message_.reset();
}

const char* GetAPIErrorMessage() {
    const char* message = libraryState()->firstError.message.load(std::memory_order_acquire);
    return message != nullptr ? message : "NA";
}

std::optional<std::string> firstAPIError() {
    const char* message = libraryState()->firstError.message.load(std::memory_order_acquire);
    if (message == nullptr) return std::nullopt;
    return std::string(message);
}

}  // namespace nandinfo
