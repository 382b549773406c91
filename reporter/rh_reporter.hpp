// The diagnostics host's side of the reporter interface: the identity of the
// component to examine, the reporter protocol the host drives, and the base
// class through which the host hands the identity to a reporter.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "pv/value.hpp"

namespace diag {

// The component the host asks about: a type ("Storage", "Sensor") and an
// optional identifier ("Temperature"). Either string may be absent.
struct RHComponentIdentity {
    std::optional<std::string> type;
    std::optional<std::string> identifier;
};

// The reporter protocol. The host calls setupWithContext first, then isPresent
// and populateAttributes, one call at a time.
class RHReporter {
public:
    virtual ~RHReporter() = default;

    // `context` is the host's and opaque: no reporter reads it.
    virtual void setupWithContext(const pv::Value& context) = 0;
    virtual bool isPresent() = 0;
    // `attributes` is the host's AttributeDictionary (a pv dictionary); a
    // reporter only adds entries to it.
    virtual void populateAttributes(pv::Value& attributes) = 0;
    virtual const std::optional<RHComponentIdentity>& componentIdentity() const = 0;
    // Optional in the protocol; nothing needs it yet.
    virtual void teardown() {}
};

// The host's reporter base class. Reporters only read the identity; the host
// sets it before it calls setupWithContext.
class RHReporterController {
public:
    virtual ~RHReporterController() = default;

    const std::optional<RHComponentIdentity>& componentIdentity() const noexcept { return componentIdentity_; }
    // For the host.
    void setComponentIdentity(std::optional<RHComponentIdentity> identity) { componentIdentity_ = std::move(identity); }

private:
    std::optional<RHComponentIdentity> componentIdentity_;
};

}  // namespace diag
