// A driver simulation: what answers the method calls of a connection opened to
// a registry entry. A kind of driver that a profile can name ("nand-controller",
// "ean", "thermal", ...) is one subclass plus one row of the driver-kind table
// (driver_kinds.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/sim/profile_path.hpp"
#include "platform/types.hpp"
#include "pv/value.hpp"

namespace sim {

using platform::Status;

class Driver {
public:
    virtual ~Driver() = default;
    // Opening a connection; a non-zero status refuses it.
    virtual Status open(std::uint32_t /*type*/) { return platform::kSuccess; }
    // A connection that open() accepted has ended.
    virtual void close() {}
    virtual Status callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                              std::size_t* outputSize);
    virtual Status callScalar(std::uint32_t selector, std::span<const std::uint64_t> input, std::uint64_t* output,
                              std::uint32_t* outputCount);
    virtual Status callMethod(std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                              std::span<const std::uint8_t> structInput, std::uint64_t* scalarOutput,
                              std::uint32_t* scalarOutputCount, void* structOutput, std::size_t* structOutputSize);
};

// Reads a file that a profile names, relative to the profile (or from the
// embedded default device): its bytes, or why they cannot be had (the
// detail says it as a file read does, "No such file or directory").
using FileReader = std::function<diag::Result<std::string>(const std::string& relativePath)>;

// What a driver-kind factory gets: the profile's "driver" member (typed JSON
// already read into a value), the JSON Pointer of that member for error
// messages, and a way to read the files it names.
// It lasts for the factory's call only.
struct DriverDescriptor {
    const pv::Value& member;
    const ProfilePath& path;
    const FileReader& readFile;
};

// Builds a driver from its profile member, or fails with a status whose
// message is one line naming the problem at its JSON Pointer
// ("/registry/0/driver/tunnel/13: ...").
using DriverFactory = std::function<diag::Result<std::shared_ptr<Driver>>(const DriverDescriptor& descriptor)>;

struct DriverKind {
    std::string_view name;
    DriverFactory make;
};

// Every kind a profile may name, in driver_kinds.cpp.
std::span<const DriverKind> driverKinds();
const DriverKind* findDriverKind(std::string_view name);

}  // namespace sim
