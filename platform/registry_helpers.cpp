/*
 * Turns property values into raw bytes and searches a registry plane for entries whose bytes match
 * a given 8-bit string. For each entry the search fetches the property, sizes a buffer for it,
 * converts the value into that buffer and compares the result, so the sizing and converting steps
 * must agree on every kind of value. A yes-or-no lookup by name sits on top and releases the
 * handles the search gave it. Iterator and entry handles are held in owning references, which
 * release them on every exit unless an entry is handed to the caller.
 */
#include "platform/registry_helpers.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_format.hpp"
#include "platform/western_roman.hpp"
#include "platform/registry_ref.hpp"

namespace platform {
namespace {

constexpr int kLogCategory = 6;
// The limit covers the whole search string, plane and colon included. The log texts below spell
// out 127 and 63 as literals, so they must change together with these constants.
constexpr std::size_t kMaxSearchStringLength = 127;
constexpr std::size_t kMaxPlaneLength = 63;
constexpr std::int32_t kNameSearchCapacity = 10;

// Caps instead of truncating: a plain cast would turn 4294967297 into 1, while this yields
// 4294967295.
std::uint32_t clampSize(std::uint64_t size) noexcept {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

// Copies byte by byte because the caller's buffer need not be aligned for T.
template <typename T> void storeNumber(T v, void* buffer) noexcept { std::memcpy(buffer, &v, sizeof v); }

// Does no bounds check, so the caller must first make sure the buffer holds the number's stored
// width. Returns false, with nothing written, for a number type outside the list.
bool writeNumber(const pv::Value& value, void* buffer) noexcept {
    switch (value.numberType()) {
        case pv::NumberType::i8: storeNumber(value.asI8(), buffer); return true;
        case pv::NumberType::i16: storeNumber(value.asI16(), buffer); return true;
        case pv::NumberType::i32: storeNumber(value.asI32(), buffer); return true;
        case pv::NumberType::i64: storeNumber(value.asI64(), buffer); return true;
        case pv::NumberType::u8: storeNumber(value.asU8(), buffer); return true;
        case pv::NumberType::u16: storeNumber(value.asU16(), buffer); return true;
        case pv::NumberType::u32: storeNumber(value.asU32(), buffer); return true;
        case pv::NumberType::u64: storeNumber(value.asU64(), buffer); return true;
        case pv::NumberType::f32: storeNumber(value.asF32(), buffer); return true;
        case pv::NumberType::f64: storeNumber(value.asF64(), buffer); return true;
    }
    return false;
}

// The property's converted bytes match when they equal the value's bytes up to
// and including its terminating zero; the value is never read past that zero,
// so a property running on beyond it does not match.
bool matchesValue(std::span<const std::uint8_t> property, const char* value) noexcept {
    for (std::size_t i = 0; i < property.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(value[i]);
        if (property[i] != v) return false;
        // For the value "ab", the property bytes 'a', 'b', 0 end here at i = 2 with 3 == 3, a
        // match; one more byte after the zero makes it 3 against 4, no match.
        if (v == 0) return i + 1 == property.size();
    }
    return true;
}

}  // namespace

std::uint32_t DT_PVTypeRefSize(const pv::Value& value) noexcept {
    if (value.isNone()) return 0;
    switch (value.kind()) {
        case pv::Kind::Boolean: return 1;
        case pv::Kind::Number: return clampSize(pv::numberTypeSize(value.numberType()));
        // Counts UTF-16 units, not UTF-8 bytes, because the converted text takes one byte per
        // character: "é" is two bytes in UTF-8 but counts as 1 here.
        case pv::Kind::String: return clampSize(value.utf16Length());
        case pv::Kind::Data: return clampSize(value.bytes().size());
        default: return 0;
    }
}

int DT_ConvertPVTypeRefToValue(const pv::Value& value, void* buffer, std::uint32_t* length) {
    const std::uint32_t size = DT_PVTypeRefSize(value);
    // The size is checked before anything is written, since the number and data branches below do
    // not look at *length themselves.
    if (buffer == nullptr || length == nullptr || *length == 0 || size > *length) {
        diagLog(kLogCategory, DiagLevel::Error, "Could not convert PVTypeRef to value");
        return 1;
    }
    // An absent value has size 0 and so passes the check above; it fails here without a log line.
    if (value.isNone()) return 1;
    auto* out = static_cast<std::uint8_t*>(buffer);
    switch (value.kind()) {
        case pv::Kind::Boolean: out[0] = value.asBool() ? 1 : 0; break;
        case pv::Kind::Number:
            if (!writeNumber(value, buffer)) return 1;
            break;
        case pv::Kind::String:
            // What fits before the first character the encoding cannot hold
            // is written; the length still reports the whole string.
            westernRomanFromUtf8(value.str(), std::span<std::uint8_t>(out, *length));
            break;
        case pv::Kind::Data: {
            const auto bytes = value.bytes();
            std::copy(bytes.begin(), bytes.end(), out);
            break;
        }
        default: return 1;
    }
    *length = size;
    return 0;
}

// A null `value` is allowed and selects by the presence of the property alone. The early returns
// leave *count untouched, so a caller that reads it regardless of the result must set it
// beforehand.
int FindDevicesWithProp(const char* search, const char* value, Handle* entries, std::int32_t capacity,
                        std::int32_t* count) {
    if (count == nullptr || search == nullptr || entries == nullptr || capacity <= 0) {
        diagLog(kLogCategory, DiagLevel::Error, "Could not find devices with property.");
        return 1;
    }
    const std::string_view whole(search);
    if (whole.size() > kMaxSearchStringLength) {
        diagLog(kLogCategory, DiagLevel::Error, "Search string longer than 127 characters: %s", whole);
        return 1;
    }
    std::string_view plane = kDeviceTreePlane;
    std::string_view propertyName = whole;
    // Splits at the first colon only: "IOService:name" gives plane "IOService" and property
    // "name", while "A:b:c" would give property "b:c".
    if (const auto colon = whole.find(':'); colon != std::string_view::npos) {
        plane = whole.substr(0, colon);
        propertyName = whole.substr(colon + 1);
        if (plane.size() > kMaxPlaneLength) {
            diagLog(kLogCategory, DiagLevel::Error, "Plane name longer than 63 characters: %s", plane);
            return 1;
        }
    }

    Registry& reg = registry();
    Handle iteratorHandle = 0;
    if (const Status status = reg.createIterator(plane, true, iteratorHandle); status != kSuccess) return status;
    RegistryRef iterator(reg, iteratorHandle);

    std::string key;
    try {
        // The search string is 8-bit text but registry keys are UTF-8. The conversion allocates,
        // and running out of memory is reported as 1 rather than thrown.
        key = westernRomanToUtf8(propertyName);
    } catch (const std::bad_alloc&) {
        return 1;
    }

    // Wider than the 32-bit count it ends up in, so the cap at the end works on a true total
    // instead of an overflowed one.
    std::int64_t found = 0;
    int result = 0;
    std::vector<std::uint8_t> buffer;
    while (iterator) {
        if (!reg.iteratorIsValid(iterator.get())) reg.iteratorReset(iterator.get());
        RegistryRef entry(reg, reg.iteratorNext(iterator.get()));
        if (!entry) break;

        const pv::Value property = reg.copyProperty(entry.get(), key);
        if (property.isNone()) continue;
        std::uint32_t length = DT_PVTypeRefSize(property);
        // Nothing to compare; the entries after it may still match.
        if (length == 0) continue;

        // Zero-filled throughout, so a string cut short by the encoding ends
        // in zeros rather than in stale bytes.
        buffer.assign(length, 0);
        // `length` goes in as the buffer's capacity and comes back as the value's size; a failed
        // conversion skips this entry but not the rest of the walk.
        if (DT_ConvertPVTypeRefToValue(property, buffer.data(), &length) != 0) {
            result = 1;
            continue;
        }
        result = 0;
        const auto converted =
            std::span<const std::uint8_t>(buffer).first(std::min<std::size_t>(length, buffer.size()));
        if (value != nullptr && !matchesValue(converted, value)) continue;

        // take() passes ownership to the caller's array. A match beyond the capacity stays in
        // `entry`, which releases it, but is still counted: with capacity 10 and 12 matches, ten
        // handles are stored and the count is 12.
        if (found < capacity) entries[found] = entry.take();
        ++found;
    }

    *count = static_cast<std::int32_t>(std::min<std::int64_t>(found, std::numeric_limits<std::int32_t>::max()));
    return result;
}

// A null name matches any entry that carries the property.
bool findDeviceWithName(const char* name) {
    std::array<Handle, kNameSearchCapacity> entries{};
    // Starts at 0 because the search may return before setting it, and the release loop below
    // relies on it.
    std::int32_t count = 0;
    const int status = FindDevicesWithProp("IOService:name", name, entries.data(), kNameSearchCapacity, &count);

    // Only the handles actually stored are ours to release, however many matched.
    Registry& reg = registry();
    // The count may exceed the array: 12 matches are clamped to the 10 slots that were filled.
    const auto stored = static_cast<std::size_t>(std::clamp(count, 0, kNameSearchCapacity));
    for (std::size_t i = 0; i < stored; ++i) reg.release(entries[i]);

    // Checked only after the release loop, since a nonzero status can come with handles already
    // stored.
    if (status != 0) return false;
    // A string_view must not be built from a null pointer, so the log gets a placeholder text.
    const std::string_view shown = name != nullptr ? std::string_view(name) : std::string_view("(null)");
    if (count > 0) {
        diagLog(kLogCategory, DiagLevel::Debug, "%s found.", shown);
        return true;
    }
    diagLog(kLogCategory, DiagLevel::Debug, "%s not found.", shown);
    return false;
}

}  // namespace platform
