// The AV output interface of a platform that has none: no location is known
// and no reference can be made.
#include "platform/av_output.hpp"

namespace platform {
namespace {

class NoAVOutput final : public AVOutput {
public:
    std::optional<std::string> locationString(std::uint32_t) override { return std::nullopt; }
    AVServiceRef createServiceRef(Handle) override { return 0; }
    pv::Value copyProperty(AVServiceRef, std::string_view) override { return {}; }
    void release(AVServiceRef) override {}
};

}  // namespace

AVOutput& AVOutput::standIn() {
    static NoAVOutput instance;
    return instance;
}

}  // namespace platform
