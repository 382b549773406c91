// What a pv::Value handle holds or points at. Private to the library.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "pv/detail/dict_store.hpp"
#include "pv/detail/number.hpp"
#include "pv/value.hpp"

namespace pv {

namespace detail {
// Deeper structures are cut off when printed, copied or compared, so that a
// container that holds itself cannot exhaust the stack.
inline constexpr int kMaxDepth = 512;

// Compact JSON for a description, where a part nested too deep is written as
// null instead of failing.
std::string describeAsJson(const Value& v);

// The shared objects behind strings, data, arrays and dictionaries. The count
// starts at one for the handle that made the object.
struct HeapObject {
    std::atomic<std::uint32_t> refs{1};
};
struct StringObject : HeapObject {
    std::string text;
};
struct DataObject : HeapObject {
    std::vector<std::uint8_t> bytes;
};
struct ArrayObject : HeapObject {
    std::vector<Value> elements;
};
struct DictionaryObject : HeapObject {
    DictStore store;
};
}  // namespace detail

struct Access {
    static constexpr std::uint8_t tag(Kind k) noexcept { return Value::tagOf(k); }
    static std::uint8_t tagOf(const Value& v) noexcept { return v.tag_; }
    // True when the handle holds a count on a shared object (its destruction
    // does work); false for none and every scalar.
    static bool holdsObject(const Value& v) noexcept { return v.isHeap(); }

    static Value scalar(Kind k, std::uint64_t bits, std::uint8_t numberType = 0) noexcept {
        Value v;
        v.tag_ = tag(k);
        v.bits_ = bits;
        v.numberType_ = numberType;
        return v;
    }
    static Value number(detail::Number n) noexcept {
        return scalar(Kind::Number, n.bits, static_cast<std::uint8_t>(n.type));
    }
    // Takes over the one count of a new object.
    static Value adopt(Kind k, detail::HeapObject* object) noexcept {
        return scalar(k, reinterpret_cast<std::uintptr_t>(object));
    }
    template <typename T, typename Payload> static Value make(Kind k, Payload&& payload) {
        auto* object = new T();
        if constexpr (std::is_same_v<T, detail::StringObject>)
            object->text = std::forward<Payload>(payload);
        else if constexpr (std::is_same_v<T, detail::DataObject>)
            object->bytes = std::forward<Payload>(payload);
        else if constexpr (std::is_same_v<T, detail::ArrayObject>)
            object->elements = std::forward<Payload>(payload);
        else
            object->store = std::forward<Payload>(payload);
        return adopt(k, object);
    }

    static detail::Number numberOf(const Value& v) noexcept {
        return {static_cast<NumberType>(v.numberType_), v.bits_};
    }
    static double date(const Value& v) noexcept { return std::bit_cast<double>(v.bits_); }
    template <typename T> static T* heap(const Value& v, Kind k) noexcept {
        return v.tag_ == tag(k) ? reinterpret_cast<T*>(static_cast<std::uintptr_t>(v.bits_)) : nullptr;
    }
    static const std::string* string(const Value& v) noexcept {
        const auto* o = heap<detail::StringObject>(v, Kind::String);
        return o ? &o->text : nullptr;
    }
    static const std::vector<std::uint8_t>* data(const Value& v) noexcept {
        const auto* o = heap<detail::DataObject>(v, Kind::Data);
        return o ? &o->bytes : nullptr;
    }
    static std::vector<Value>* array(const Value& v) noexcept {
        auto* o = heap<detail::ArrayObject>(v, Kind::Array);
        return o ? &o->elements : nullptr;
    }
    static detail::DictStore* dictionary(const Value& v) noexcept {
        auto* o = heap<detail::DictionaryObject>(v, Kind::Dictionary);
        return o ? &o->store : nullptr;
    }
};

// The value's tag is its kind plus one, none being zero.
static_assert(Access::tag(Kind::Null) == 1 && Access::tag(Kind::Dictionary) == 8);

}  // namespace pv
