// The calling process as it names itself in log lines: its name and its
// process identifier.
#pragma once

#include <string>

namespace platform {

class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;
    // What the current platform hands out when it lacks this service: the
    // machine's own process, since every process has a name and an id.
    static ProcessInfo& standIn();
    virtual std::string processName() = 0;
    virtual int processIdentifier() = 0;
};

}  // namespace platform
