// The running process itself, for a platform that does not say otherwise.
#include <unistd.h>

#include <cerrno>

#include "platform/process_info.hpp"

namespace platform {
namespace {

class MachineProcessInfo final : public ProcessInfo {
public:
    std::string processName() override {
        const char* name = program_invocation_short_name;
        return name ? std::string(name) : std::string();
    }
    int processIdentifier() override { return static_cast<int>(::getpid()); }
};

}  // namespace

ProcessInfo& ProcessInfo::standIn() {
    static MachineProcessInfo instance;
    return instance;
}

}  // namespace platform
