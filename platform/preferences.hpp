// The preferences store: typed values by key within a domain.
#pragma once

#include <string>
#include <string_view>

#include "pv/value.hpp"

namespace platform {

class Preferences {
public:
    virtual ~Preferences() = default;
    // What the current platform hands out when it lacks this service.
    static Preferences& standIn();
    // The value, or none when the domain or key has none.
    virtual pv::Value copyValue(std::string_view key, std::string_view domain) = 0;
    // Stores a value (none removes the key). False when the store failed.
    virtual bool setValue(std::string_view key, const pv::Value& value, std::string_view domain) = 0;
    // Writes the domain out so that another process sees it. False on failure.
    virtual bool synchronize(std::string_view domain) = 0;
    // The domain of the calling process's own preferences.
    virtual std::string currentApplicationDomain() = 0;
};

}  // namespace platform
