// Item attributes of the file system.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

class FileAttributes {
public:
    virtual ~FileAttributes() = default;
    // What the current platform hands out when it lacks this service.
    static FileAttributes& standIn();
    // The creation date of the item at `path` (seconds since 1970), or nothing
    // when its attributes cannot be read.
    virtual std::optional<double> creationDate(std::string_view path) = 0;
};

}  // namespace platform
