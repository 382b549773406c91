// Exported plain functions for asking the I/O registry about property values
// and for finding the entries of a plane that carry a property.
#pragma once

#include <cstdint>

#include "platform/types.hpp"
#include "pv/value.hpp"

namespace platform {

// Byte size of a property value: boolean 1, number the width of its stored
// type, string its UTF-16 length, data its length, anything else 0.
std::uint32_t DT_PVTypeRefSize(const pv::Value& value) noexcept;

// Writes the value's bytes into `buffer` (at most *length bytes): a boolean as
// one byte 1/0, a number in its stored type and width, a string in the 8-bit
// Western encoding (no terminating zero, stopping at the first character the
// encoding cannot hold), data as it is. On success sets *length to the value's
// byte size and returns 0; otherwise returns 1 and leaves *length alone.
int DT_ConvertPVTypeRefToValue(const pv::Value& value, void* buffer, std::uint32_t* length);

// Walks every entry of a registry plane, recursively, and stores in `entries`
// (up to `capacity`) those whose property matches `value`. `search` is
// "Plane:property" or just "property" (plane "IODeviceTree"); `value` is an
// 8-bit string compared with its terminating zero, or null to match every
// entry carrying the property. *count receives the number of matches, which
// may exceed the capacity. Stored handles belong to the caller.
// Returns 0, 1 or the registry's status.
int FindDevicesWithProp(const char* search, const char* value, Handle* entries, std::int32_t capacity,
                        std::int32_t* count);

// True when an entry of the "IOService" plane has that "name".
bool findDeviceWithName(const char* name);

}  // namespace platform
