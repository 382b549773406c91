// Persistent identifiers for a platform that has no provider: none.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoPersistentIdentifiers final : public PersistentIdentifiers {
public:
    pv::Value copyIdentifier(int) override { return {}; }
};

}  // namespace

PersistentIdentifiers& persistentIdentifiers() {
    static NoPersistentIdentifiers instance;
    return instance;
}

}  // namespace platform::standin
