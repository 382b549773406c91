// What the diagnostics host designates for the extension.
#pragma once

#include <string>

namespace platform {

class Host {
public:
    virtual ~Host() = default;
    // What the current platform hands out when it lacks this service.
    static Host& standIn();
    // The host's temporary directory (exists when returned).
    virtual std::string temporaryDirectory() = 0;
};

}  // namespace platform
