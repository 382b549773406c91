// The preferences store of the simulated device.
//
// Each domain lives in STATE/preferences/<domain>.json as one typed-JSON
// object. The file is the only copy: every read looks at it and every store
// rewrites it at once (read, change, replace atomically), so nothing is lost
// when synchronize() is never called, and two devices sharing a state
// directory see each other's stores. synchronize() rewrites the domain's file
// from what is stored, so that afterwards the domain is complete on disk.
//
// The profile's "preferences" are a layer underneath: a key that has never
// been stored reads as its initial value. Removing a stored key lets the
// initial value show through again.
//
// A domain that is not a plain name (empty, or containing '/', "..", NUL) is
// refused, so that no caller can pick a path outside the state directory. A
// domain file that cannot be read as an object counts as empty; before it is
// replaced it is kept as <domain>.json.corrupt rather than destroyed. A link,
// folder or special file at the domain's name, or a link at preferences/, is
// left alone: the domain reads as empty and stores into it fail. Every failed
// store is noted in the device's write failures.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/preferences.hpp"
#include "platform/result.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/write_failures.hpp"

namespace sim {

class SimPreferences final : public platform::Preferences {
public:
    SimPreferences(FaultInjector& faults, WriteFailures& failures, std::string stateDir, std::string applicationDomain);

    void setInitialValue(std::string_view domain, std::string_view key, pv::Value value);

    pv::Value copyValue(std::string_view key, std::string_view domain) override;
    bool setValue(std::string_view key, const pv::Value& value, std::string_view domain) override;
    bool synchronize(std::string_view domain) override;
    std::string currentApplicationDomain() override;
    // An exclusive lock on STATE/preferences/.<domain>.lock, shared with
    // every process using the same state directory.
    std::unique_ptr<DomainLock> lockDomain(std::string_view domain) override;

private:
    struct Stored {
        pv::Value values;      // a dictionary, empty when nothing is stored
        bool corrupt = false;  // the file exists but is not an object
        diag::Status blocked;  // why the file may be neither read nor replaced
    };
    bool usable(std::string_view domain) const;
    std::filesystem::path directory() const;
    Stored readStored(std::string_view domain) const;
    bool writeStored(std::string_view domain, const Stored& stored) const;

    FaultInjector& faults_;
    WriteFailures& failures_;
    std::string stateDir_;
    std::string applicationDomain_;
    std::mutex mutex_;
    std::map<std::string, pv::Value, std::less<>> initial_;  // domain -> dictionary
};

}  // namespace sim
