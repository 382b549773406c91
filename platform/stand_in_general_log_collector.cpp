// The log collector of a platform that has none: no latest user log.
#include "platform/general_log_collector.hpp"

namespace platform {
namespace {

class NoGeneralLogCollector final : public GeneralLogCollector {
public:
    std::optional<UserLogRecord> latestUserLog() override { return std::nullopt; }
};

}  // namespace

GeneralLogCollector& GeneralLogCollector::standIn() {
    static NoGeneralLogCollector instance;
    return instance;
}

}  // namespace platform
