/*
 * Extends the base report with two persistent identifiers and an accessibility flag. Both
 * identifiers go through one helper that moves the shared expiration date forward before asking,
 * so reading either of them also writes to the preferences.
 */
#include "components/component_system.hpp"

#include <string_view>

#include "platform/platform.hpp"
#include "reporter/value_helpers.hpp"

namespace diag {
namespace {

constexpr std::string_view kDiagnosticsDomain = "com.zorva.Diagnostics";
constexpr double kMediaIDsLifetime = 1209600.0;  // 14 days

// The identifier provider reads the expiration date from the preferences, so
// it is written and synchronised before every request.
pv::Value persistentIdentifier(int kind) {
    platform::Preferences& preferences = platform::preferences();
    preferences.setValue("MediaIDsExpirationDate", pv::Date(platform::clock().now() + kMediaIDsLifetime),
                         kDiagnosticsDomain);
    preferences.synchronize(kDiagnosticsDomain);
    return stringOrNull(platform::persistentIdentifiers().copyIdentifier(kind));
}

}  // namespace

void ComponentSystem::populateAttributes(pv::Value& attributes) {
    // Runs first, so the keys set below come after the base ones and would win over an equal key.
    ComponentSystemBase::populateAttributes(attributes);
    attributes.set("qobsID", qobsID());
    attributes.set("mediaID", mediaID());
    attributes.set("voiceOverEnabled", pv::Bool(voiceOverEnabled()));
}

pv::Value ComponentSystem::qobsID() { return persistentIdentifier(0); }

pv::Value ComponentSystem::mediaID() { return persistentIdentifier(1); }

// Any state other than 0 counts as enabled.
bool ComponentSystem::voiceOverEnabled() { return platform::accessibility().voiceOverState() != 0; }

}  // namespace diag
