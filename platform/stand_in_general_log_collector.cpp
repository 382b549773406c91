// The log collector of a platform that has none: no latest user log.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoGeneralLogCollector final : public GeneralLogCollector {
public:
    std::optional<UserLogRecord> latestUserLog() override { return std::nullopt; }
};

}  // namespace

GeneralLogCollector& generalLogCollector() {
    static NoGeneralLogCollector instance;
    return instance;
}

}  // namespace platform::standin
