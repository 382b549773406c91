// Persistent identifiers for a platform that has no provider: none.
#include "platform/persistent_identifiers.hpp"

namespace platform {
namespace {

class NoPersistentIdentifiers final : public PersistentIdentifiers {
public:
    pv::Value copyIdentifier(int) override { return {}; }
};

}  // namespace

PersistentIdentifiers& PersistentIdentifiers::standIn() {
    static NoPersistentIdentifiers instance;
    return instance;
}

}  // namespace platform
