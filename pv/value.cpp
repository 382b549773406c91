/*
 * Implements Value, a tag with a 64-bit word that holds either a scalar's bits or a pointer to a
 * reference-counted heap object. Accessors ask Access for the payload of one kind and give an
 * empty, zero or none result when the value is of another; mutators then do nothing. The factories
 * at the end pair each kind with its object type, and release() relies on that pairing to destroy
 * the object by its tag. Equality and deep copy walk nested containers with a depth count bounded
 * by detail::kMaxDepth.
 */
#include "pv/value.hpp"

#include <bit>
#include <cstring>

#include "pv/detail/float_text.hpp"
#include "pv/detail/object.hpp"
#include "pv/json.hpp"
#include "pv/utf8.hpp"

namespace pv {

using detail::DictStore;
using detail::Number;

namespace {

// str() and elements() return references, so a value of another kind needs a lasting empty object
// to refer to.
const std::string kEmptyString;
const std::vector<Value> kNoElements;

template <typename T> T numberAs(const Value& v) noexcept { return v.isNumber() ? Access::numberOf(v).as<T>() : T{}; }

// Declared ahead because equalHeap and equalDepth call each other, one level deeper for each
// nested element.
bool equalDepth(const Value& a, const Value& b, int depth) noexcept;

// Called from equalDepth once the tags match and the kind is one of the four on the heap, which is
// why the Access pointers are dereferenced unchecked.
bool equalHeap(const Value& a, const Value& b, int depth) noexcept {
    switch (a.kind()) {
        case Kind::String: return *Access::string(a) == *Access::string(b);
        case Kind::Data: return *Access::data(a) == *Access::data(b);
        case Kind::Array: {
            const auto& x = *Access::array(a);
            const auto& y = *Access::array(b);
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (!equalDepth(x[i], y[i], depth + 1)) return false;
            }
            return true;
        }
        case Kind::Dictionary: {
            // A dictionary is a mapping: the order of the entries does not matter.
            const DictStore& x = *Access::dictionary(a);
            const DictStore& y = *Access::dictionary(b);
            // With equal sizes, and each key held once per store, looking up the entries of x in y
            // is enough: an extra key in y would leave some key of x without a match.
            if (x.size() != y.size()) return false;
            for (const auto& [key, value] : x.entries()) {
                const Value* other = y.find(key);
                // A missing key is a null pointer, not a Null value, so {a: Null} and {b: Null}
                // differ.
                if (!other || !equalDepth(value, *other, depth + 1)) return false;
            }
            return true;
        }
        default: return false;
    }
}

bool equalDepth(const Value& a, const Value& b, int depth) noexcept {
    // Scalars are equal exactly when kind, number type and bits are: floats
    // and dates compare bit for bit, so a NaN equals itself.
    if (a.sameObject(b)) return true;
    if (Access::tagOf(a) != Access::tagOf(b)) return false;
    switch (a.kind()) {
        case Kind::String:
        case Kind::Data:
        case Kind::Array:
        case Kind::Dictionary: break;
        // Two scalars that sameObject told apart differ. Only heap kinds can be equal while being
        // separate objects.
        default: return false;
    }
    // Bounds the recursion. Separate objects below this depth compare unequal whatever they hold,
    // while a shared one was already accepted above.
    if (depth > detail::kMaxDepth) return false;
    return equalHeap(a, b, depth);
}

// Rebuilds arrays and dictionaries level by level. Strings and data come back as an ordinary copy
// of the Value, since the mutators here change only containers.
Value copyDepth(const Value& v, int depth) {
    // A Null, not a none value, takes the place of what lies too deep, so an array keeps its
    // length and the later elements their indexes.
    if (depth > detail::kMaxDepth) return Null();
    if (const auto* a = Access::array(v)) {
        std::vector<Value> out;
        out.reserve(a->size());
        for (const Value& e : *a) out.push_back(copyDepth(e, depth + 1));
        return Access::make<detail::ArrayObject>(Kind::Array, std::move(out));
    }
    if (const auto* d = Access::dictionary(v)) {
        DictStore out;
        const auto entries = d->entries();
        out.reserve(entries.size());
        for (const auto& [key, value] : entries) out.set(Key(key), copyDepth(value, depth + 1));
        return Access::make<detail::DictionaryObject>(Kind::Dictionary, std::move(out));
    }
    return v;
}

}  // namespace

// Needs a heap kind, as bits_ is read as a pointer. Relaxed order is enough because the caller
// already holds a reference, so the count cannot reach zero meanwhile.
void Value::retain() const noexcept {
    reinterpret_cast<detail::HeapObject*>(static_cast<std::uintptr_t>(bits_))
        ->refs.fetch_add(1, std::memory_order_relaxed);
}

// The pointer and tag are saved first because the value becomes none before the count drops, and
// the tag is still needed to choose the type to delete.
void Value::release() noexcept {
    auto* object = reinterpret_cast<detail::HeapObject*>(static_cast<std::uintptr_t>(bits_));
    const std::uint8_t tag = tag_;
    tag_ = kNone;
    bits_ = 0;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other owners' earlier writes visible before the object
    // is destroyed.
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) detail::destroyHeapObject(object, tag);
}

// A tag is the kind plus one, hence the subtraction. The casts are right only if the object was
// made with the type that belongs to its kind.
void detail::destroyHeapObject(HeapObject* object, std::uint8_t tag) noexcept {
    switch (static_cast<Kind>(tag - 1)) {
        case Kind::String: delete static_cast<StringObject*>(object); break;
        case Kind::Data: delete static_cast<DataObject*>(object); break;
        case Kind::Array: delete static_cast<ArrayObject*>(object); break;
        case Kind::Dictionary: delete static_cast<DictionaryObject*>(object); break;
        default: break;
    }
}

// --- numbers ---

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
    const std::string* s = Access::string(*this);
    return s ? *s : kEmptyString;
}

std::size_t Value::utf16Length() const noexcept {
    const std::string* s = Access::string(*this);
    if (!s) return 0;
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < s->size();) {
        const char32_t cp = decodeUtf8(*s, pos);
        // A code point above 0xFFFF needs a surrogate pair: "a" followed by U+1F600 gives 1 + 2 =
        // 3. kInvalidUtf8 is itself above 0xFFFF, so it is ruled out first and each invalid byte
        // counts as one unit.
        units += (cp != kInvalidUtf8 && cp > 0xFFFF) ? 2 : 1;
    }
    return units;
}

// The span points into the data object and does not keep it alive.
std::span<const std::uint8_t> Value::bytes() const noexcept {
    const auto* d = Access::data(*this);
    return d ? std::span<const std::uint8_t>(*d) : std::span<const std::uint8_t>();
}

double Value::dateSeconds() const noexcept { return isDate() ? Access::date(*this) : 0.0; }

// --- arrays ---

std::size_t Value::count() const noexcept {
    if (const auto* a = Access::array(*this)) return a->size();
    if (const auto* d = Access::dictionary(*this)) return d->size();
    return 0;
}

// append, setAt and the Array factory keep none values out, so a none result means a missing
// element, as distinct from a stored Null.
Value Value::at(std::size_t index) const noexcept {
    const auto* a = Access::array(*this);
    return (a && index < a->size()) ? (*a)[index] : Value();
}

void Value::append(Value v) {
    auto* a = Access::array(*this);
    if (a && !v.isNone()) a->push_back(std::move(v));
}

void Value::setAt(std::size_t index, Value v) {
    auto* a = Access::array(*this);
    if (!a || index >= a->size()) return;
    // Storing a none value removes the element and moves the later ones down: setAt(0, Value()) on
    // [1, 2] leaves [2]. An index equal to the size was already ignored above; it does not append.
    if (v.isNone()) {
        a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        (*a)[index] = std::move(v);
    }
}

void Value::removeAt(std::size_t index) {
    auto* a = Access::array(*this);
    if (a && index < a->size()) a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
}

const std::vector<Value>& Value::elements() const noexcept {
    const auto* a = Access::array(*this);
    return a ? *a : kNoElements;
}

// --- dictionaries ---

Value Value::get(std::string_view key) const noexcept {
    const auto* d = Access::dictionary(*this);
    const Value* v = d ? d->find(key) : nullptr;
    // The value is copied out, so the caller holds no pointer into the store.
    return v ? *v : Value();
}

bool Value::contains(std::string_view key) const noexcept {
    const auto* d = Access::dictionary(*this);
    return d && d->find(key) != nullptr;
}

// Unlike append, this passes a none value on and leaves its meaning to DictStore::set.
void Value::set(std::string_view key, Value v) {
    if (auto* d = Access::dictionary(*this)) d->set(key, std::move(v));
}

void Value::setKey(Key key, Value v) {
    if (auto* d = Access::dictionary(*this)) d->set(std::move(key), std::move(v));
}

void Value::setKey(const HashedKey& key, Value v) {
    if (auto* d = Access::dictionary(*this)) d->set(key, std::move(v));
}

// An array ignores the call; only a dictionary reserves room.
void Value::reserve(std::size_t count) {
    if (auto* d = Access::dictionary(*this)) d->reserve(count);
}

void Value::remove(std::string_view key) {
    if (auto* d = Access::dictionary(*this)) d->remove(key);
}

// The span views the store directly, so take it again after changing the dictionary.
std::span<const Entry> Value::entries() const noexcept {
    const auto* d = Access::dictionary(*this);
    return d ? d->entries() : std::span<const Entry>();
}

// Copies the key texts in the order of entries(), so the result outlives changes to the
// dictionary.
std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    const auto all = entries();
    out.reserve(all.size());
    for (const auto& entry : all) out.push_back(entry.first.str());
    return out;
}

// --- whole values ---

Value Value::deepCopy() const { return copyDepth(*this, 0); }

std::string Value::describe() const {
    switch (tag_) {
        case kNone: return "(null)";
        case tagOf(Kind::Null): return "<null>";
        case tagOf(Kind::Boolean): return bits_ != 0 ? "1" : "0";
        case tagOf(Kind::Number): {
            const Number x = Access::numberOf(*this);
            switch (x.type) {
                case NumberType::f32: return detail::shortestText(x.f32());
                case NumberType::f64: return detail::shortestText(x.f64());
                // The sign decides how the 64 bits are read: a u64 with all bits set would print
                // as -1 if read as signed.
                default: return isSignedType(x.type) ? std::to_string(x.i64()) : std::to_string(x.u64());
            }
        }
        case tagOf(Kind::String): return str();
        case tagOf(Kind::Date): return formatIsoDate(dateSeconds());
        // Containers and data end here, while a string on its own was returned above as bare text.
        default: return detail::describeAsJson(*this);
    }
}

bool operator==(const Value& a, const Value& b) noexcept { return equalDepth(a, b, 0); }

// --- factories ---

Value Null() { return Access::scalar(Kind::Null, 0); }
Value Bool(bool b) { return Access::scalar(Kind::Boolean, b ? 1 : 0); }
Value I8(std::int8_t v) { return Access::number(Number::ofSigned(NumberType::i8, v)); }
Value I16(std::int16_t v) { return Access::number(Number::ofSigned(NumberType::i16, v)); }
Value I32(std::int32_t v) { return Access::number(Number::ofSigned(NumberType::i32, v)); }
Value I64(std::int64_t v) { return Access::number(Number::ofSigned(NumberType::i64, v)); }
Value U8(std::uint8_t v) { return Access::number(Number::ofUnsigned(NumberType::u8, v)); }
Value U16(std::uint16_t v) { return Access::number(Number::ofUnsigned(NumberType::u16, v)); }
Value U32(std::uint32_t v) { return Access::number(Number::ofUnsigned(NumberType::u32, v)); }
Value U64(std::uint64_t v) { return Access::number(Number::ofUnsigned(NumberType::u64, v)); }
Value F32(float v) { return Access::number(Number::ofF32(v)); }
Value F64(double v) { return Access::number(Number::ofF64(v)); }

// The size must match exactly: an i32 given 3 or 8 bytes yields a none value, as does a null
// pointer.
Value NumberFromBytes(NumberType t, const void* p, std::size_t size) {
    if (!p || size != numberTypeSize(t)) return Value();
    // memcpy reads at any alignment and keeps the machine's byte order. The argument only names
    // the type T and provides the storage to fill.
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

Value NumberOfType(NumberType t, double v) { return Access::number(detail::numberOfType(t, v)); }
Value NumberOfType(NumberType t, std::int64_t v) { return Access::number(detail::numberOfType(t, v)); }
Value NumberOfType(NumberType t, std::uint64_t v) { return Access::number(detail::numberOfType(t, v)); }

Value String(std::string_view s) { return Access::make<detail::StringObject>(Kind::String, std::string(s)); }
// A null C string is no string at all.
Value String(const char* s) { return s ? String(std::string_view(s)) : Value(); }
Value String(std::string&& s) { return Access::make<detail::StringObject>(Kind::String, std::move(s)); }
Value Data(std::span<const std::uint8_t> bytes) {
    return Access::make<detail::DataObject>(Kind::Data, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
Value Data(std::vector<std::uint8_t>&& bytes) { return Access::make<detail::DataObject>(Kind::Data, std::move(bytes)); }
// The double is kept bit for bit in the word, so 0.0 and -0.0 make different dates.
Value Date(double secondsSince1970) {
    return Access::scalar(Kind::Date, std::bit_cast<std::uint64_t>(secondsSince1970));
}
Value Array() { return Access::make<detail::ArrayObject>(Kind::Array, std::vector<Value>{}); }
Value Array(std::vector<Value> elements) {
    // None values are dropped before the array is made: {I32(1), Value(), I32(2)} gives a count of
    // 2.
    std::erase_if(elements, [](const Value& v) { return v.isNone(); });
    return Access::make<detail::ArrayObject>(Kind::Array, std::move(elements));
}
Value Dictionary() { return Access::make<detail::DictionaryObject>(Kind::Dictionary, DictStore{}); }
Value Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    DictStore d;
    // Elements of an initializer_list are const, so each value is copied into the store, not
    // moved.
    for (const auto& [key, value] : entries) d.set(key, value);
    return Access::make<detail::DictionaryObject>(Kind::Dictionary, std::move(d));
}

}  // namespace pv
