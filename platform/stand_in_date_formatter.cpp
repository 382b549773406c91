// The shared date formatter of a platform that has none: no layouts.
#include "platform/date_formatter.hpp"

namespace platform {
namespace {

class NoSharedDateFormatter final : public SharedDateFormatter {
public:
    std::shared_ptr<DateFormatter> formatterWithType(int) override { return nullptr; }
};

}  // namespace

SharedDateFormatter& SharedDateFormatter::standIn() {
    static NoSharedDateFormatter instance;
    return instance;
}

}  // namespace platform
