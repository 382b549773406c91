// PropertyValue: the dynamically typed value that reporters and the storage
// library hand around. A pv::Value is a cheap reference-counted handle; copying
// it shares the underlying object. An empty handle is "none" (no value at all),
// which is not the same as the null value (pv::Null()).
//
// Arrays and dictionaries are mutable and shared: two handles to one dictionary
// see each other's changes. Dictionaries keep insertion order; replacing a value
// keeps the key's place; storing none removes the key. The mutators are not
// const: a function given a const handle only reads through it.
//
// Every accessor is total: asking a value for a kind it is not gives a neutral
// answer (0, false, empty) and never throws or aborts, because driver data and
// profiles are untrusted and a failure must never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pv/key.hpp"

namespace pv {

enum class Kind : std::uint8_t { Null, Boolean, Number, String, Data, Date, Array, Dictionary };

enum class NumberType : std::uint8_t { i8, i16, i32, i64, u8, u16, u32, u64, f32, f64 };

// Name of a number type as it appears in typed JSON ("i32", "u64", "f64", ...).
std::string_view numberTypeName(NumberType t) noexcept;
// Byte width of a number type (1, 2, 4 or 8).
std::size_t numberTypeSize(NumberType t) noexcept;
bool isFloatType(NumberType t) noexcept;
bool isSignedType(NumberType t) noexcept;

namespace detail {
struct HeapObject;
void destroyHeapObject(HeapObject* object, std::uint8_t tag) noexcept;
}  // namespace detail

class Value;
struct Entry;

// What a value is, in one small handle: null, booleans, numbers and dates are
// held inside the handle itself; strings, data, arrays and dictionaries are
// objects on the heap that the handles share through an intrusive count.
//
// Identity (sameObject) is the identity of the shared object for strings,
// data, arrays and dictionaries. A null, boolean, number or date has no object
// of its own: two such handles are the same object exactly when they hold the
// same kind, number type and bits (so a copy is always the same object as its
// original, and two separately made U64(5) are too).
class Value {
public:
    Value() noexcept = default;  // none
    Value(const Value& other) noexcept : bits_(other.bits_), tag_(other.tag_), numberType_(other.numberType_) {
        if (isHeap()) retain();
    }
    Value(Value&& other) noexcept : bits_(other.bits_), tag_(other.tag_), numberType_(other.numberType_) {
        other.tag_ = kNone;
        other.bits_ = 0;
    }
    Value& operator=(const Value& other) noexcept {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Value() {
        if (isHeap()) release();
    }
    void swap(Value& other) noexcept {
        std::swap(bits_, other.bits_);
        std::swap(tag_, other.tag_);
        std::swap(numberType_, other.numberType_);
    }

    // --- identity and kind ---
    bool isNone() const noexcept { return tag_ == kNone; }
    explicit operator bool() const noexcept { return tag_ != kNone; }
    // Kind of a present value; none reports Kind::Null but isNone() tells them apart.
    Kind kind() const noexcept { return tag_ == kNone ? Kind::Null : static_cast<Kind>(tag_ - 1); }
    bool isNull() const noexcept { return is(Kind::Null); }
    bool isBool() const noexcept { return is(Kind::Boolean); }
    bool isNumber() const noexcept { return is(Kind::Number); }
    bool isString() const noexcept { return is(Kind::String); }
    bool isData() const noexcept { return is(Kind::Data); }
    bool isDate() const noexcept { return is(Kind::Date); }
    bool isArray() const noexcept { return is(Kind::Array); }
    bool isDictionary() const noexcept { return is(Kind::Dictionary); }
    // True when both handles refer to the same object (both none counts as
    // same); for the scalars held inside a handle, see the class comment.
    bool sameObject(const Value& other) const noexcept {
        return tag_ == other.tag_ && bits_ == other.bits_ && numberType_ == other.numberType_;
    }

    // --- booleans ---
    bool asBool() const noexcept { return isBool() && bits_ != 0; }  // false unless a true boolean

    // --- numbers ---
    // Type the number was stored with; i32 for a value that is not a number.
    NumberType numberType() const noexcept {
        return isNumber() ? static_cast<NumberType>(numberType_) : NumberType::i32;
    }
    // Reading as another type converts as C does (integers keep the low bits,
    // floating point truncates toward zero, out-of-range float to integer is
    // clamped so it is never undefined). A value that is not a number reads as 0.
    std::int8_t asI8() const noexcept;
    std::int16_t asI16() const noexcept;
    std::int32_t asI32() const noexcept;
    std::int64_t asI64() const noexcept;
    std::uint8_t asU8() const noexcept;
    std::uint16_t asU16() const noexcept;
    std::uint32_t asU32() const noexcept;
    std::uint64_t asU64() const noexcept;
    float asF32() const noexcept;
    double asF64() const noexcept;
    template <typename T> T as() const noexcept;

    // --- strings ---
    const std::string& str() const noexcept;   // empty unless a string
    std::size_t utf16Length() const noexcept;  // UTF-16 code units of a string, else 0

    // --- data ---
    std::span<const std::uint8_t> bytes() const noexcept;  // empty unless data

    // --- dates: seconds since 1970-01-01T00:00:00Z ---
    double dateSeconds() const noexcept;  // 0 unless a date

    // --- arrays and dictionaries ---
    std::size_t count() const noexcept;  // entries of an array or dictionary, else 0

    // Arrays. at() out of range gives none; the mutators do nothing on other kinds.
    Value at(std::size_t index) const noexcept;
    void append(Value v);                    // appending none does nothing
    void setAt(std::size_t index, Value v);  // none removes the element
    void removeAt(std::size_t index);
    const std::vector<Value>& elements() const noexcept;  // empty unless an array

    // Dictionaries. Lookup is a hash lookup.
    Value get(std::string_view key) const noexcept;  // none when absent
    bool contains(std::string_view key) const noexcept;
    void set(std::string_view key, Value v);  // none removes the key
    // The same with a key made beforehand (for instance one that refers to a
    // static name, see Key::referring).
    void setKey(Key key, Value v);
    // The same with a key hashed beforehand; the key is copied in.
    void setKey(const HashedKey& key, Value v);
    // set(key, U64(value)) and setKey(key, U64(value)) in one call, for
    // decoders that store a counter per key.
    void setU64(std::string_view key, std::uint64_t value);
    void setU64(const HashedKey& key, std::uint64_t value);
    void remove(std::string_view key);
    // Makes room for `count` keys in all, so that filling a dictionary whose
    // size is known does not regrow it; does nothing on other kinds.
    void reserve(std::size_t count);
    // Entries in insertion order; empty unless a dictionary. A later set() may
    // invalidate the returned span, so do not mutate while iterating it.
    std::span<const Entry> entries() const noexcept;
    std::vector<std::string> keys() const;

    // --- whole values ---
    // A deep copy: containers are new, leaves are shared (they are immutable).
    Value deepCopy() const;
    // The object's description, as a "%@" placeholder prints it: strings as
    // their text, numbers in decimal, booleans as 1/0, null as "<null>",
    // containers and data as compact JSON, dates as ISO-8601; none as "(null)".
    std::string describe() const;

    // Deep structural equality, number types included (i32 5 != i64 5).
    // Floating-point numbers and dates compare bit for bit (a NaN equals the
    // same NaN; 0.0 and -0.0 differ). Dictionaries compare as mappings: the
    // same keys with equal values, in any order.
    friend bool operator==(const Value& a, const Value& b) noexcept;

private:
    friend struct Access;

    // tag_: 0 for none, else the Kind plus one.
    static constexpr std::uint8_t kNone = 0;
    static constexpr std::uint8_t tagOf(Kind k) noexcept { return static_cast<std::uint8_t>(k) + 1; }
    // Tags whose bits_ hold a pointer to a shared heap object.
    static constexpr std::uint32_t kHeapTags =
        (1u << (static_cast<unsigned>(Kind::String) + 1)) | (1u << (static_cast<unsigned>(Kind::Data) + 1)) |
        (1u << (static_cast<unsigned>(Kind::Array) + 1)) | (1u << (static_cast<unsigned>(Kind::Dictionary) + 1));
    bool is(Kind k) const noexcept { return tag_ == tagOf(k); }
    bool isHeap() const noexcept { return ((kHeapTags >> tag_) & 1u) != 0; }
    void retain() const noexcept;
    void release() noexcept;

    // A scalar's bits (see detail::Number), or the heap object's address.
    std::uint64_t bits_ = 0;
    std::uint8_t tag_ = kNone;
    std::uint8_t numberType_ = 0;
};

static_assert(sizeof(Value) == 16);

// One dictionary entry: the key and its value, in one cache line.
struct Entry {
    Key first;
    Value second;
};

static_assert(sizeof(Entry) <= 64);

// --- factories ---
Value Null();
Value Bool(bool b);
Value I8(std::int8_t v);
Value I16(std::int16_t v);
Value I32(std::int32_t v);
Value I64(std::int64_t v);
Value U8(std::uint8_t v);
Value U16(std::uint16_t v);
Value U32(std::uint32_t v);
Value U64(std::uint64_t v);
Value F32(float v);
Value F64(double v);
// A number of the given type read from `size` bytes of native memory; none when
// the size does not match the type's width.
Value NumberFromBytes(NumberType t, const void* p, std::size_t size);
// A number of the given type converted (as C does) from a double / integer.
Value NumberOfType(NumberType t, double v);
Value NumberOfType(NumberType t, std::int64_t v);
Value NumberOfType(NumberType t, std::uint64_t v);
Value String(std::string_view s);
Value String(const char* s);  // none for a null pointer
Value String(std::string&& s);
Value Data(std::span<const std::uint8_t> bytes);
Value Data(std::vector<std::uint8_t>&& bytes);
Value Date(double secondsSince1970);
Value Array();
Value Array(std::vector<Value> elements);  // none elements are dropped
Value Dictionary();
Value Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries);

template <> inline std::int8_t Value::as<std::int8_t>() const noexcept { return asI8(); }
template <> inline std::int16_t Value::as<std::int16_t>() const noexcept { return asI16(); }
template <> inline std::int32_t Value::as<std::int32_t>() const noexcept { return asI32(); }
template <> inline std::int64_t Value::as<std::int64_t>() const noexcept { return asI64(); }
template <> inline std::uint8_t Value::as<std::uint8_t>() const noexcept { return asU8(); }
template <> inline std::uint16_t Value::as<std::uint16_t>() const noexcept { return asU16(); }
template <> inline std::uint32_t Value::as<std::uint32_t>() const noexcept { return asU32(); }
template <> inline std::uint64_t Value::as<std::uint64_t>() const noexcept { return asU64(); }
template <> inline float Value::as<float>() const noexcept { return asF32(); }
template <> inline double Value::as<double>() const noexcept { return asF64(); }

}  // namespace pv
