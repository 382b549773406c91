// How the project's own code says that something failed: a Status names why
// with a typed reason (and, where there is one, the platform's status code,
// what was being done and the failer's own words for what is wrong), and a
// Result<T> is either a T or the Status of why there is none. Control flow
// looks at the reason; the message is made from the rest only for people to
// read.
//
// The library's exported functions keep their own fixed results and texts;
// they map a Status to them at their edge.
//
// This sits with the value library, the lowest layer, so that its JSON reader
// and writer fail the same way as everything above them; platform/result.hpp
// is the include for the layers above.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace diag {

enum class Reason : std::uint8_t {
    None,              // success
    NotFound,          // the thing asked for is not there (no service, no controller, no entry)
    PermissionDenied,  // this user may not open or read it
    OpenRefused,       // a service would not open a connection
    CallRefused,       // a driver or service refused a call
    NoMemory,          // a buffer or record could not be allocated
    BadInput,          // a caller's argument or a received buffer cannot be used
    Malformed,         // a text does not parse as what it should be (a JSON syntax error)
    TooDeep,           // a document or value is nested deeper than its reader or writer allows
    Unsupported,       // the thing found does not offer what was asked
    Failed,            // anything else
};

constexpr std::string_view reasonText(Reason reason) noexcept {
    switch (reason) {
        case Reason::None: return "success";
        case Reason::NotFound: return "not found";
        case Reason::PermissionDenied: return "permission denied";
        case Reason::OpenRefused: return "open refused";
        case Reason::CallRefused: return "call refused";
        case Reason::NoMemory: return "out of memory";
        case Reason::BadInput: return "bad input";
        case Reason::Malformed: return "malformed";
        case Reason::TooDeep: return "nested too deep";
        case Reason::Unsupported: return "not supported";
        case Reason::Failed: return "failed";
    }
    return "failed";
}

class [[nodiscard]] Status {
public:
    // The platform's 32-bit status code (platform::Status), 0 for none.
    using Code = std::int32_t;

    // Success.
    Status() = default;
    static Status success() { return {}; }
    static Status failure(Reason reason, std::string what = {}, Code code = 0) {
        Status s;
        s.reason_ = reason == Reason::None ? Reason::Failed : reason;
        s.what_ = std::move(what);
        s.code_ = code;
        return s;
    }
    // A failure whose `detail` says in the failer's own words what is wrong
    // ("expected a string, found an integer", "No such file or directory");
    // the message shows it in place of the reason's text.
    static Status described(Reason reason, std::string what, std::string detail) {
        Status s = failure(reason, std::move(what));
        s.detail_ = std::move(detail);
        return s;
    }
    // A described failure inside a document, `pointer` the JSON Pointer of
    // where ("" for the document itself); the message is made from `what` and
    // `detail` as for described().
    static Status inDocument(Reason reason, std::string pointer, std::string what, std::string detail) {
        Status s = described(reason, std::move(what), std::move(detail));
        s.pointer_ = std::move(pointer);
        return s;
    }

    bool ok() const noexcept { return reason_ == Reason::None; }
    explicit operator bool() const noexcept { return ok(); }
    Reason reason() const noexcept { return reason_; }
    // The platform's status code of a refused call or open; 0 (kSuccess) when none.
    Code code() const noexcept { return code_; }
    // What was being done or looked for, as given by whoever failed.
    const std::string& what() const noexcept { return what_; }
    // What is wrong in the failer's words; empty when the reason says it all.
    const std::string& detail() const noexcept { return detail_; }
    // Where in a document the failure is, as a JSON Pointer ("/registry/0/id");
    // empty for the document as a whole or a failure not in a document.
    const std::string& pointer() const noexcept { return pointer_; }

    // "WHAT: DETAIL (status 0xCODE)", the reason's text standing in for a
    // missing detail, with the parts that are there.
    std::string message() const {
        std::string text = what_;
        if (!text.empty()) text += ": ";
        if (detail_.empty()) {
            text += reasonText(reason_);
        } else {
            text += detail_;
        }
        if (code_ != 0) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " (status 0x%x)", static_cast<std::uint32_t>(code_));
            text += hex;
        }
        return text;
    }

private:
    Reason reason_ = Reason::None;
    Code code_ = 0;
    std::string what_;
    std::string detail_;
    std::string pointer_;
};

// A T, or the failed Status of why there is none.
template <typename T> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Status>, "a Result of a Status is a Status");

public:
    Result(T value) : value_(std::in_place_index<0>, std::move(value)) {}
    // A failure; a success Status here is a caller's mistake and reads as Failed.
    Result(Status status)
        : value_(std::in_place_index<1>, status.ok() ? Status::failure(Reason::Failed) : std::move(status)) {}

    bool ok() const noexcept { return value_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(value_); }
    const T& value() const& { return std::get<0>(value_); }
    T&& value() && { return std::get<0>(std::move(value_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    // Success when ok().
    Status status() const { return ok() ? Status::success() : std::get<1>(value_); }
    Reason reason() const noexcept { return ok() ? Reason::None : std::get<1>(value_).reason(); }

private:
    std::variant<T, Status> value_;
};

}  // namespace diag
