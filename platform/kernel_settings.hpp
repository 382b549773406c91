// Kernel settings by name ("kern.bootsessionuuid"), read the way the kernel's
// by-name call reads them: the value's bytes are copied into the caller's
// buffer, a text value with its terminating zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

class KernelSettings {
public:
    virtual ~KernelSettings() = default;
    // What the current platform hands out when it lacks this service.
    static KernelSettings& standIn();
    // Copies the value of the setting `name` into `buffer` and sets `length`
    // to the bytes written. False when the name is unknown, the value does not
    // fit the buffer or the read fails; `buffer` and `length` are then left as
    // they were.
    virtual bool readByName(std::string_view name, std::span<std::uint8_t> buffer, std::size_t& length) = 0;
};

}  // namespace platform
