// Questions the reporters ask the I/O registry: one property of the first
// service of a class or with a node name, as bytes; whether a service with a
// node name exists. Every operation is class-level and keeps no state.
//
// An optional key is a node name (a string value; none for no key) that
// narrows a matching description: it becomes the description's "IONameMatch"
// criterion, a dictionary with the name as its only key, so with a node-name
// description it replaces the name given first. A validator, when not empty,
// picks the first matching entry it accepts.
//
// Byte forms: data as its bytes, a string as its UTF-8 bytes, a boolean as one
// byte 1/0, an integer as eight little-endian bytes of its signed 64-bit
// value; none for every other kind and on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/types.hpp"
#include "pv/value.hpp"

namespace platform {

class DAComponentUtil {
public:
    using Validator = std::function<bool(Handle)>;

    // The one shared instance, created on first use; no operation needs it.
    static DAComponentUtil& sharedInstance();

    static pv::Value getIORegistryClass(std::string_view className, std::string_view property,
                                        const pv::Value& optionalKey, const Validator& classValidator = {});

    static pv::Value getIORegistryName(std::string_view nodeName, std::string_view property,
                                       const pv::Value& optionalKey, const Validator& classValidator = {});

    static bool IORegistryNameExists(std::string_view nodeName, const pv::Value& optionalKey,
                                     const Validator& passingValidator = {});

    // The first matching service the validator accepts, or 0. The entry
    // belongs to the caller; the description is left as it was.
    static Handle getIOService(const pv::Value& matching, const pv::Value& optionalKey,
                               const Validator& optionalClassValidator);

    // The byte form of one property of that service, or none.
    static pv::Value getMatchingDict(const pv::Value& matching, std::string_view property, const pv::Value& optionalKey,
                                     const Validator& optionalClassValidator);

    // One data or string property of the first service of a class: data cut
    // to its first `length` bytes (empty below 1), a string as its UTF-8 bytes.
    static pv::Value getIOregData(const char* className, std::string_view property, std::int32_t length,
                                  const pv::Value& optionalKey);

private:
    DAComponentUtil() = default;
};

}  // namespace platform
