// The diagnostics support library's record of the latest user log: when the
// device was last restored and last updated.
#pragma once

#include <optional>

namespace platform {

struct UserLogRecord {
    std::optional<double> restoreDate;  // seconds since 1970
    std::optional<double> updateDate;
};

class GeneralLogCollector {
public:
    virtual ~GeneralLogCollector() = default;
    // What the current platform hands out when it lacks this service.
    static GeneralLogCollector& standIn();
    // Nothing when there is no such record.
    virtual std::optional<UserLogRecord> latestUserLog() = 0;
};

}  // namespace platform
