// What a pv::Value handle points at. Private to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "pv/detail/dict_store.hpp"
#include "pv/detail/number.hpp"
#include "pv/value.hpp"

namespace pv {

namespace detail {
struct NullTag {
    friend bool operator==(NullTag, NullTag) noexcept { return true; }
};
struct DateSeconds {
    double seconds = 0;
};
// Deeper structures are cut off when printed, copied or compared, so that a
// container that holds itself cannot exhaust the stack.
inline constexpr int kMaxDepth = 512;

// Compact JSON for a description, where a part nested too deep is written as
// null instead of failing.
std::string describeAsJson(const Value& v);
}  // namespace detail

// The alternatives are in the order of Kind.
struct Object {
    std::variant<detail::NullTag, bool, detail::Number, std::string, std::vector<std::uint8_t>,
                 detail::DateSeconds, std::vector<Value>, detail::DictStore>
        payload;
};

// Value::kind() is the payload's index: each Kind names its alternative.
using Payload = decltype(Object::payload);
template <Kind k> using PayloadOf = std::variant_alternative_t<static_cast<std::size_t>(k), Payload>;
static_assert(std::variant_size_v<Payload> == static_cast<std::size_t>(Kind::Dictionary) + 1);
static_assert(std::is_same_v<PayloadOf<Kind::Null>, detail::NullTag>);
static_assert(std::is_same_v<PayloadOf<Kind::Boolean>, bool>);
static_assert(std::is_same_v<PayloadOf<Kind::Number>, detail::Number>);
static_assert(std::is_same_v<PayloadOf<Kind::String>, std::string>);
static_assert(std::is_same_v<PayloadOf<Kind::Data>, std::vector<std::uint8_t>>);
static_assert(std::is_same_v<PayloadOf<Kind::Date>, detail::DateSeconds>);
static_assert(std::is_same_v<PayloadOf<Kind::Array>, std::vector<Value>>);
static_assert(std::is_same_v<PayloadOf<Kind::Dictionary>, detail::DictStore>);

struct Access {
    static const Object* object(const Value& v) noexcept { return v.obj_.get(); }
    template <typename T> static Value make(T&& payload) {
        auto o = std::make_shared<Object>();
        o->payload = std::forward<T>(payload);
        return Value(std::move(o));
    }
    template <typename T> static const T* get(const Value& v) noexcept {
        return v.obj_ ? std::get_if<T>(&v.obj_->payload) : nullptr;
    }
    template <typename T> static T* getMutable(const Value& v) noexcept {
        return v.obj_ ? std::get_if<T>(&v.obj_->payload) : nullptr;
    }
};

}  // namespace pv
