// The I/O registry and driver connection service: a tree of driver and
// device-tree entries with class names, node names and typed properties; driver
// entries can be opened for connections that take numbered method calls.
//
// Every handle this service hands out is a new reference that the caller
// releases (connections with close()). Matching descriptions are dictionaries:
//   "ClassMatch":      class name
//   "IONameMatch":     a node name, an array of names, or a dictionary whose
//                      keys are the names
//   "IOPropertyMatch": a dictionary of properties that must all be equal
//   "Location":        an AV service's location string, equal to its
//                      "Location" property
//   any other key:     a property that must be equal to its value
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/types.hpp"
#include "pv/value.hpp"

namespace platform {

inline constexpr std::string_view kServicePlane = "IOService";
inline constexpr std::string_view kDeviceTreePlane = "IODeviceTree";
inline constexpr std::string_view kClassMatchKey = "ClassMatch";
inline constexpr std::string_view kNameMatchKey = "IONameMatch";
inline constexpr std::string_view kPropertyMatchKey = "IOPropertyMatch";
inline constexpr std::string_view kLocationMatchKey = "Location";

class Registry {
public:
    virtual ~Registry() = default;
    // What the current platform hands out when it lacks this service.
    static Registry& standIn();

    // Matching descriptions. None when one cannot be made.
    virtual pv::Value serviceMatching(std::string_view className) = 0;
    virtual pv::Value serviceNameMatching(std::string_view nodeName) = 0;

    // First service matching a description, or 0.
    virtual Handle getMatchingService(const pv::Value& matching) = 0;
    // All services matching a description, as an iterator.
    virtual Status getMatchingServices(const pv::Value& matching, Handle& iterator) = 0;
    // Every entry of a plane, depth first from the root.
    virtual Status createIterator(std::string_view plane, bool recursive, Handle& iterator) = 0;

    // Iterators: next entry (0 at the end), is-valid (false once the registry
    // changed under the iterator), reset to the first entry (valid again).
    virtual Handle iteratorNext(Handle iterator) = 0;
    virtual bool iteratorIsValid(Handle iterator) = 0;
    virtual void iteratorReset(Handle iterator) = 0;

    // One property of an entry by key, or none.
    virtual pv::Value copyProperty(Handle entry, std::string_view key) = 0;
    // A property looked up on the entry and then, when recursive, on its
    // parents in the plane, nearest first.
    virtual pv::Value searchProperty(Handle entry, std::string_view plane, std::string_view key, bool recursive) = 0;
    // Class and node name of an entry ("" for a handle that is not an entry).
    virtual std::string className(Handle entry) = 0;
    virtual std::string nodeName(Handle entry) = 0;

    // Releases an entry or iterator handle.
    virtual Status release(Handle object) = 0;

    // Connections. The callers always pass type 0.
    virtual Status open(Handle service, std::uint32_t type, Handle& connection) = 0;
    virtual Status close(Handle connection) = 0;

    // Struct method: the driver fills `output` and sets `outputSize` to the
    // bytes written (it never writes past the size passed in).
    virtual Status callStructMethod(Handle connection, std::uint32_t selector, std::span<const std::uint8_t> input,
                                    void* output, std::size_t* outputSize) = 0;
    // Scalar method: up to *outputCount scalars come back; the count is set to
    // the number written.
    virtual Status callScalarMethod(Handle connection, std::uint32_t selector, std::span<const std::uint64_t> input,
                                    std::uint64_t* output, std::uint32_t* outputCount) = 0;
    // Combined method: scalar inputs and outputs plus optional struct data.
    virtual Status callMethod(Handle connection, std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                              std::span<const std::uint8_t> structInput, std::uint64_t* scalarOutput,
                              std::uint32_t* scalarOutputCount, void* structOutput, std::size_t* structOutputSize) = 0;
};

}  // namespace platform
