// The kernel's system-information call: a value named by a path of integers,
// copied into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// {kCtlKern, kKernBootTime}: the boot time, as a BootTimeRecord.
constexpr int kCtlKern = 1;
constexpr int kKernBootTime = 21;

// Seconds and microseconds since 1970, laid out as the kernel writes them.
struct BootTimeRecord {
    std::int64_t seconds;
    std::int32_t microseconds;
};
static_assert(sizeof(BootTimeRecord) == 16);

class SystemInformation {
public:
    virtual ~SystemInformation() = default;
    // What the current platform hands out when it lacks this service.
    static SystemInformation& standIn();
    // Copies the value named by `name` into `buffer` and sets `length` to the
    // bytes written. False when the name is unknown, the buffer is too small
    // or the call fails; `buffer` and `length` are then left as they were.
    virtual bool read(std::span<const int> name, std::span<std::uint8_t> buffer, std::size_t& length) = 0;
};

}  // namespace platform
