// The diagnostics support library's shared date formatter: one formatter per
// layout type, each turning a date into text in the device's time zone.
#pragma once

#include <memory>
#include <string>

namespace platform {

class DateFormatter {
public:
    virtual ~DateFormatter() = default;
    virtual std::string stringFromDate(double secondsSince1970) = 0;
};

class SharedDateFormatter {
public:
    virtual ~SharedDateFormatter() = default;
    // What the current platform hands out when it lacks this service.
    static SharedDateFormatter& standIn();
    // The formatter of layout `type`, or null when there is no such layout.
    virtual std::shared_ptr<DateFormatter> formatterWithType(int type) = 0;
};

}  // namespace platform
