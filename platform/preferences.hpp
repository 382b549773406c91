// The preferences store: typed values by key within a domain.
#pragma once

#include <memory>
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

    // Held while a read, a decision on it and the store that follows must be
    // one step for every process sharing the store: other holders of the
    // same domain's lock wait until the returned object goes. Null where the
    // store has no such lock (or it cannot be taken); the caller goes on
    // without it.
    class DomainLock {
    public:
        virtual ~DomainLock() = default;
    };
    virtual std::unique_ptr<DomainLock> lockDomain(std::string_view domain) {
        static_cast<void>(domain);
        return nullptr;
    }
};

}  // namespace platform
