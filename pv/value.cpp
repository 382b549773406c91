#include "pv/value.hpp"

#include <bit>
#include <cstring>

#include "pv/detail/float_text.hpp"
#include "pv/detail/object.hpp"
#include "pv/json.hpp"
#include "pv/utf8.hpp"

namespace pv {

using detail::DateSeconds;
using detail::DictStore;
using detail::NullTag;
using detail::Number;

namespace {

const std::string kEmptyString;
const std::vector<Value> kNoElements;
const std::vector<std::pair<std::string, Value>> kNoEntries;

template <typename T> T numberAs(const Value& v) noexcept {
    const Number* n = Access::get<Number>(v);
    return n ? n->as<T>() : T{};
}

bool equalDepth(const Value& a, const Value& b, int depth) noexcept;

bool equalObjects(const Object& a, const Object& b, int depth) noexcept {
    if (a.payload.index() != b.payload.index()) return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.payload);
            if constexpr (std::is_same_v<T, DateSeconds>) {
                // Bits, not ==, so that a NaN date equals itself.
                return std::bit_cast<std::uint64_t>(x.seconds) == std::bit_cast<std::uint64_t>(y.seconds);
            } else if constexpr (std::is_same_v<T, std::vector<Value>>) {
                if (x.size() != y.size()) return false;
                for (std::size_t i = 0; i < x.size(); ++i) {
                    if (!equalDepth(x[i], y[i], depth + 1)) return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, DictStore>) {
                // A dictionary is a mapping: the order of the entries does not matter.
                if (x.size() != y.size()) return false;
                for (const auto& [key, value] : x.entries()) {
                    const Value* other = y.find(key);
                    if (!other || !equalDepth(value, *other, depth + 1)) return false;
                }
                return true;
            } else {
                return x == y;
            }
        },
        a.payload);
}

bool equalDepth(const Value& a, const Value& b, int depth) noexcept {
    if (a.sameObject(b)) return true;
    if (a.isNone() || b.isNone()) return false;
    if (depth > detail::kMaxDepth) return false;
    return equalObjects(*Access::object(a), *Access::object(b), depth);
}

Value copyDepth(const Value& v, int depth) {
    if (depth > detail::kMaxDepth) return Null();
    if (const auto* a = Access::get<std::vector<Value>>(v)) {
        std::vector<Value> out;
        out.reserve(a->size());
        for (const Value& e : *a) out.push_back(copyDepth(e, depth + 1));
        return Access::make(std::move(out));
    }
    if (const auto* d = Access::get<DictStore>(v)) {
        DictStore out;
        for (const auto& [key, value] : d->entries()) out.set(key, copyDepth(value, depth + 1));
        return Access::make(std::move(out));
    }
    return v;
}

}  // namespace

// --- identity and kind ---

Kind Value::kind() const noexcept {
    return obj_ ? static_cast<Kind>(obj_->payload.index()) : Kind::Null;
}
bool Value::isNull() const noexcept { return Access::get<NullTag>(*this) != nullptr; }
bool Value::isBool() const noexcept { return Access::get<bool>(*this) != nullptr; }
bool Value::isNumber() const noexcept { return Access::get<Number>(*this) != nullptr; }
bool Value::isString() const noexcept { return Access::get<std::string>(*this) != nullptr; }
bool Value::isData() const noexcept { return Access::get<std::vector<std::uint8_t>>(*this) != nullptr; }
bool Value::isDate() const noexcept { return Access::get<DateSeconds>(*this) != nullptr; }
bool Value::isArray() const noexcept { return Access::get<std::vector<Value>>(*this) != nullptr; }
bool Value::isDictionary() const noexcept { return Access::get<DictStore>(*this) != nullptr; }

bool Value::asBool() const noexcept {
    const bool* b = Access::get<bool>(*this);
    return b && *b;
}

// --- numbers ---

NumberType Value::numberType() const noexcept {
    const Number* n = Access::get<Number>(*this);
    return n ? n->type : NumberType::i32;
}
std::int8_t Value::asI8() const noexcept { return numberAs<std::int8_t>(*this); }
std::int16_t Value::asI16() const noexcept { return numberAs<std::int16_t>(*this); }
std::int32_t Value::asI32() const noexcept { return numberAs<std::int32_t>(*this); }
std::int64_t Value::asI64() const noexcept { return numberAs<std::int64_t>(*this); }
std::uint8_t Value::asU8() const noexcept { return numberAs<std::uint8_t>(*this); }
std::uint16_t Value::asU16() const noexcept { return numberAs<std::uint16_t>(*this); }
std::uint32_t Value::asU32() const noexcept { return numberAs<std::uint32_t>(*this); }
std::uint64_t Value::asU64() const noexcept { return numberAs<std::uint64_t>(*this); }
float Value::asF32() const noexcept { return numberAs<float>(*this); }
double Value::asF64() const noexcept { return numberAs<double>(*this); }

// --- strings, data, dates ---

const std::string& Value::str() const noexcept {
    const std::string* s = Access::get<std::string>(*this);
    return s ? *s : kEmptyString;
}

std::size_t Value::utf16Length() const noexcept {
    const std::string* s = Access::get<std::string>(*this);
    if (!s) return 0;
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < s->size();) {
        const char32_t cp = decodeUtf8(*s, pos);
        units += (cp != kInvalidUtf8 && cp > 0xFFFF) ? 2 : 1;
    }
    return units;
}

std::span<const std::uint8_t> Value::bytes() const noexcept {
    const auto* d = Access::get<std::vector<std::uint8_t>>(*this);
    return d ? std::span<const std::uint8_t>(*d) : std::span<const std::uint8_t>();
}

double Value::dateSeconds() const noexcept {
    const DateSeconds* d = Access::get<DateSeconds>(*this);
    return d ? d->seconds : 0.0;
}

// --- arrays ---

std::size_t Value::count() const noexcept {
    if (const auto* a = Access::get<std::vector<Value>>(*this)) return a->size();
    if (const auto* d = Access::get<DictStore>(*this)) return d->size();
    return 0;
}

Value Value::at(std::size_t index) const noexcept {
    const auto* a = Access::get<std::vector<Value>>(*this);
    return (a && index < a->size()) ? (*a)[index] : Value();
}

void Value::append(Value v) {
    auto* a = Access::getMutable<std::vector<Value>>(*this);
    if (a && !v.isNone()) a->push_back(std::move(v));
}

void Value::setAt(std::size_t index, Value v) {
    auto* a = Access::getMutable<std::vector<Value>>(*this);
    if (!a || index >= a->size()) return;
    if (v.isNone()) {
        a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        (*a)[index] = std::move(v);
    }
}

void Value::removeAt(std::size_t index) {
    auto* a = Access::getMutable<std::vector<Value>>(*this);
    if (a && index < a->size()) a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
}

const std::vector<Value>& Value::elements() const noexcept {
    const auto* a = Access::get<std::vector<Value>>(*this);
    return a ? *a : kNoElements;
}

// --- dictionaries ---

Value Value::get(std::string_view key) const noexcept {
    const auto* d = Access::get<DictStore>(*this);
    const Value* v = d ? d->find(key) : nullptr;
    return v ? *v : Value();
}

bool Value::contains(std::string_view key) const noexcept {
    const auto* d = Access::get<DictStore>(*this);
    return d && d->find(key) != nullptr;
}

void Value::set(std::string_view key, Value v) {
    if (auto* d = Access::getMutable<DictStore>(*this)) d->set(key, std::move(v));
}

void Value::reserve(std::size_t count) {
    if (auto* d = Access::getMutable<DictStore>(*this)) d->reserve(count);
}

void Value::remove(std::string_view key) {
    if (auto* d = Access::getMutable<DictStore>(*this)) d->remove(key);
}

const std::vector<std::pair<std::string, Value>>& Value::entries() const noexcept {
    const auto* d = Access::get<DictStore>(*this);
    return d ? d->entries() : kNoEntries;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    const auto& all = entries();
    out.reserve(all.size());
    for (const auto& entry : all) out.push_back(entry.first);
    return out;
}

// --- whole values ---

Value Value::deepCopy() const { return copyDepth(*this, 0); }

std::string Value::describe() const {
    if (!obj_) return "(null)";
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, NullTag>) {
                return "<null>";
            } else if constexpr (std::is_same_v<T, bool>) {
                return x ? "1" : "0";
            } else if constexpr (std::is_same_v<T, Number>) {
                switch (x.type) {
                    case NumberType::f32: return detail::shortestText(x.f32());
                    case NumberType::f64: return detail::shortestText(x.f64());
                    default: return isSignedType(x.type) ? std::to_string(x.i64()) : std::to_string(x.u64());
                }
            } else if constexpr (std::is_same_v<T, std::string>) {
                return x;
            } else if constexpr (std::is_same_v<T, DateSeconds>) {
                return formatIsoDate(x.seconds);
            } else {
                return detail::describeAsJson(*this);
            }
        },
        obj_->payload);
}

bool operator==(const Value& a, const Value& b) noexcept { return equalDepth(a, b, 0); }

// --- factories ---

Value Null() { return Access::make(NullTag{}); }
Value Bool(bool b) { return Access::make(b); }
Value I8(std::int8_t v) { return Access::make(Number::ofSigned(NumberType::i8, v)); }
Value I16(std::int16_t v) { return Access::make(Number::ofSigned(NumberType::i16, v)); }
Value I32(std::int32_t v) { return Access::make(Number::ofSigned(NumberType::i32, v)); }
Value I64(std::int64_t v) { return Access::make(Number::ofSigned(NumberType::i64, v)); }
Value U8(std::uint8_t v) { return Access::make(Number::ofUnsigned(NumberType::u8, v)); }
Value U16(std::uint16_t v) { return Access::make(Number::ofUnsigned(NumberType::u16, v)); }
Value U32(std::uint32_t v) { return Access::make(Number::ofUnsigned(NumberType::u32, v)); }
Value U64(std::uint64_t v) { return Access::make(Number::ofUnsigned(NumberType::u64, v)); }
Value F32(float v) { return Access::make(Number::ofF32(v)); }
Value F64(double v) { return Access::make(Number::ofF64(v)); }

Value NumberFromBytes(NumberType t, const void* p, std::size_t size) {
    if (!p || size != numberTypeSize(t)) return Value();
    const auto read = [p]<typename T>(T out) {
        std::memcpy(&out, p, sizeof out);
        return out;
    };
    switch (t) {
        case NumberType::i8: return I8(read(std::int8_t{}));
        case NumberType::i16: return I16(read(std::int16_t{}));
        case NumberType::i32: return I32(read(std::int32_t{}));
        case NumberType::i64: return I64(read(std::int64_t{}));
        case NumberType::u8: return U8(read(std::uint8_t{}));
        case NumberType::u16: return U16(read(std::uint16_t{}));
        case NumberType::u32: return U32(read(std::uint32_t{}));
        case NumberType::u64: return U64(read(std::uint64_t{}));
        case NumberType::f32: return F32(read(float{}));
        case NumberType::f64: return F64(read(double{}));
    }
    return Value();
}

Value NumberOfType(NumberType t, double v) { return Access::make(detail::numberOfType(t, v)); }
Value NumberOfType(NumberType t, std::int64_t v) { return Access::make(detail::numberOfType(t, v)); }
Value NumberOfType(NumberType t, std::uint64_t v) { return Access::make(detail::numberOfType(t, v)); }

Value String(std::string_view s) { return Access::make(std::string(s)); }
// A null C string is no string at all.
Value String(const char* s) { return s ? String(std::string_view(s)) : Value(); }
Value String(std::string&& s) { return Access::make(std::move(s)); }
Value Data(std::span<const std::uint8_t> bytes) {
    return Access::make(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
Value Data(std::vector<std::uint8_t>&& bytes) { return Access::make(std::move(bytes)); }
Value Date(double secondsSince1970) { return Access::make(DateSeconds{secondsSince1970}); }
Value Array() { return Access::make(std::vector<Value>{}); }
Value Array(std::vector<Value> elements) {
    std::erase_if(elements, [](const Value& v) { return v.isNone(); });
    return Access::make(std::move(elements));
}
Value Dictionary() { return Access::make(DictStore{}); }
Value Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    DictStore d;
    for (const auto& [key, value] : entries) d.set(key, value);
    return Access::make(std::move(d));
}

}  // namespace pv
