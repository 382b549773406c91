// Analytics for a platform that has no such service: nothing is sent.
#include "platform/analytics.hpp"

namespace platform {
namespace {

class NoAnalytics final : public Analytics {
public:
    bool sendEventLazilyAvailable() override { return false; }
    bool isEventUsed(std::string_view) override { return false; }
    bool sendEventLazily(std::string_view, std::function<pv::Value()>) override { return false; }
};

}  // namespace

Analytics& Analytics::standIn() {
    static NoAnalytics instance;
    return instance;
}

}  // namespace platform
