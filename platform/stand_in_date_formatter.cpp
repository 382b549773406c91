// The shared date formatter of a platform that has none: no layouts.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoSharedDateFormatter final : public SharedDateFormatter {
public:
    std::shared_ptr<DateFormatter> formatterWithType(int) override { return nullptr; }
};

}  // namespace

SharedDateFormatter& sharedDateFormatter() {
    static NoSharedDateFormatter instance;
    return instance;
}

}  // namespace platform::standin
